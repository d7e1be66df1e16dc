/*
 * Sends and receives receivables documents (DOCTOS_CC, table 1015). For sending, envioCC describes
 * the master table and its detail queries, and enviaCC adds, on a DETZ request, every credit that
 * pays the named charge. For receiving, FamiliaCC implements the receive hooks. identifica clears
 * the per-document state and finds the local copy. antesDelMaestro settles internal folios,
 * pending folio changes and the change kind. reemplaza removes the old copy while keeping its
 * credits and its deposit, guardaDetalle rebuilds the rows, and trasConfirmar asks for the
 * credits. solicita fetches a missing document by running the same hooks nested, with the asking
 * document's state saved around the call.
 */
#include "engine/documentos/CuentasPorCobrar.h"

#include <algorithm>

#include "core/Texto.h"
#include "db/Util.h"
#include "db/fb/Error.h"
#include "engine/TorbSQL.h"
#include "engine/documentos/AnticiposCC.h"
#include "engine/documentos/Consultas.h"
#include "engine/documentos/DatosFiscales.h"
#include "engine/documentos/Eliminaciones.h"
#include "engine/documentos/FormasCobro.h"
#include "engine/documentos/IdentidadDocumentos.h"
#include "engine/documentos/ImportesCC.h"
#include "engine/documentos/LigasModulos.h"
#include "engine/documentos/RecepcionDocumentos.h"
#include "link/RComps.h"

namespace vx {
namespace {

// ---- what is sent -----------------------------------------------------------------------------

// The import rows of a document in three parts (charge rows first): its own
// rows pointing at itself; the rows of capital-folio documents that pay it,
// naming the payer; its rows that pay another document (or none), naming
// the paid one. The last column is the sender's id of the document named.
std::string consultaImportes() {
    // The three parts share these columns so that they line up in the union.
    const std::string columnas =
        "  i.impte_docto_cc_id, i.fecha, i.cancelado, i.aplicado, i.estatus, i.tipo_impte, i.importe, i.impuesto,\r\n"
        "  i.iva_retenido, i.isr_retenido, i.dscto_ppag, i.pctje_comis_cob,";
    // The final order by 10 sorts on tipo_impte, the tenth column. The second part keeps only
    // payers whose folio has no lowercase letter, the reverse of the folioInterno test, so
    // internal documents are never named as payers.
    return uneLineas({"select cast(null as varchar(50)) docto_cc_id_1, cast(null as varchar(9)) docto_cc_id_2,",
                      "  cast('' as varchar(50)) docto_cc_acr_id_1, cast('' as varchar(9)) docto_cc_acr_id_2,", columnas,
                      "  i.docto_cc_id", "from importes_doctos_cc i", "where i.docto_cc_id=:ID",
                      "  and i.docto_cc_acr_id=i.docto_cc_id", "union all", "select n.nombre, c.folio, null, null,",
                      columnas, "  i.docto_cc_id", "from importes_doctos_cc i",
                      "  join doctos_cc c on c.docto_cc_id=i.docto_cc_id",
                      "  join conceptos_cc n on n.concepto_cc_id=c.concepto_cc_id", "where i.docto_cc_acr_id=:ID",
                      "  and i.docto_cc_id<>:ID", "  and upper(c.folio)=c.folio", "union all",
                      "select null, null, n.nombre, c.folio,", columnas, "  i.docto_cc_acr_id",
                      "from importes_doctos_cc i", "  left join doctos_cc c on c.docto_cc_id=i.docto_cc_acr_id",
                      "  left join conceptos_cc n on n.concepto_cc_id=c.concepto_cc_id", "where i.docto_cc_id=:ID",
                      "  and (i.docto_cc_acr_id is null or i.docto_cc_acr_id<>i.docto_cc_id)", "order by 10"});
}

std::vector<ConsultaDetalle> detallesCC(TorbSQL& m) {
    std::vector<ConsultaDetalle> d;
    // Each entry's name is the key the receiver looks up with r.tabla and conFilas, and :ID is
    // bound to the document being sent.
    d.push_back({"VENC", m.getSQLdirecto("VENCIMIENTOS_CARGOS_CC", "WHERE %%.DOCTO_CC_ID=:ID", "DOCTOS_CC", "DOCTO_CC_ID")});
    d.push_back({"SUBM", uneLineas({"select s.docto_cc_id, n.nombre, c.folio", "from sub_movtos_cc s",
                                    "  join doctos_cc c on c.docto_cc_id=s.sub_movto_id",
                                    "  join conceptos_cc n on n.concepto_cc_id=c.concepto_cc_id",
                                    "where s.docto_cc_id=:ID"})});
    d.push_back({"IMPTES", consultaImportes()});
    d.push_back({"IMPDOC", uneLineas({"select t.impte_docto_cc_impto_id, t.impte_docto_cc_id, p.nombre impuesto_id_1,",
                                      "  t.importe, t.pctje_impuesto, t.impuesto", "from importes_doctos_cc_imptos t",
                                      "  join importes_doctos_cc i on i.impte_docto_cc_id=t.impte_docto_cc_id",
                                      "  join impuestos p on p.impuesto_id=t.impuesto_id", "where i.docto_cc_id=:ID"})});
    for (auto& c : consultasFiscales(m, "CC", "DOCTOS_CC")) d.push_back(std::move(c));
    d.push_back(consultaFormasCobro(m, "DOCTOS_CC"));
    // The optional sections are added only when this database has their table.
    if (m.ExisteTabla("ANTICIPOS_CC")) d.push_back({"ANTCC", consultaAnticiposCC(m)});
    if (m.ExisteTabla("MOTIVOS_CANCELACION"))
        d.push_back({"MOTCAN", m.getSQLdirecto("MOTIVOS_CANCELACION", "WHERE %%.NOM_TABLA='DOCTOS_CC' and %%.DOCTO_ID=:ID", "", "")});
    return d;
}

// The credits whose import rows pay the charge `cargo`, each logged.
std::vector<int> creditosDelCargo(TorbSQL& m, int cargo) {
    auto q = m.creaQueryTemporal(false, "qCreditosCargo");
    q->setSQL({"select n.nombre, c.folio, c.docto_cc_id", "from importes_doctos_cc i",
               "  join doctos_cc c on c.docto_cc_id=i.docto_cc_id",
               "  join conceptos_cc n on n.concepto_cc_id=c.concepto_cc_id", "where i.docto_cc_acr_id=:id",
               "  and i.tipo_impte<>'C'"});
    q->param("id").setInt(cargo);
    std::vector<int> ids;
    for (q->exec(); !q->eof(); q->next()) {
        const int id = q->field(2u).asInt();
        // The charge's own rows are skipped, and a credit with several rows paying it is listed
        // once; for example, rows from credits 7, 7 and 9 give [7, 9].
        if (id == cargo || std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
        m.Log(" - [" + recorta(q->field(0u).asString()) + ": " + recorta(q->field(1u).asString()) + "]");
        ids.push_back(id);
    }
    return ids;
}

int cargoPorNombre(TorbSQL& m, const std::string& concepto, const std::string& folio) {
    auto q = m.creaQueryTemporal(false, "qCargoPorNombre");
    q->setSQL({"select d.docto_cc_id", "from doctos_cc d", "  join conceptos_cc n on n.concepto_cc_id=d.concepto_cc_id",
               "where n.nombre=:concepto", "  and d.folio=:folio"});
    q->param("concepto").setString(concepto);
    q->param("folio").setString(folio);
    // Gives 0 when no document has that concept and folio.
    return primerId(*q);
}

std::string parametro(const std::vector<std::string>* prm, std::size_t i) {
    // A null or too-short list gives an empty string, which enviaCC reads as a plain
    // single-document send.
    return prm && prm->size() > i ? recorta((*prm)[i]) : std::string();
}

}  // namespace

void enviaCC(TorbSQL& m, int iSucursal, int ID, const std::vector<std::string>* Prm) {
    std::vector<int> creditos;
    // An ID below 1 means a bulk send: no credits are gathered, and the deposit flag is left
    // unchanged.
    if (ID >= 1) {
        const std::string tipo = parametro(Prm, 3), concepto = parametro(Prm, 4), folio = parametro(Prm, 5);
        m.Log(tipo.empty() ? "  Enviando documento:"
                           : "  Enviando créditos de [" + concepto + " " + FolioVisible(folio) + "]");
        // A charge rebuilt at the receiver goes with every credit that pays it.
        if (tipo == "DETZ") {
            // DETZ is the request trasConfirmar issues with the charge's concept and folio, and
            // the transaction is opened before the look-ups.
            m.TStart();
            const int cargo = cargoPorNombre(m, concepto, folio);
            // When no local charge has that concept and folio, the requested ID itself is taken as
            // the charge.
            creditos = creditosDelCargo(m, cargo > 0 ? cargo : ID);
        }
    }
    // One document goes whatever its deposit status.
    const bool sinDepositar = m.fReplicarCobrosSinDepositar;
    // The flag is restored on both the normal and the exception path, so later bulk sends keep
    // their configured setting.
    if (ID >= 1) m.fReplicarCobrosSinDepositar = true;
    try {
        enviaFamilia(m, envioCC(m), iSucursal, ID, creditos);
    } catch (...) {
        m.fReplicarCobrosSinDepositar = sinDepositar;
        throw;
    }
    m.fReplicarCobrosSinDepositar = sinDepositar;
}

bool folioInterno(const std::string& folio) {
    // Any ASCII lowercase letter marks an internal folio: "a105" is internal, "A105" is not.
    for (const char c : folio)
        if (c >= 'a' && c <= 'z') return true;
    return false;
}

EnvioFamilia envioCC(TorbSQL& m) {
    EnvioFamilia f;
    f.idTabla = 1015;
    f.tablaMaestra = "DOCTOS_CC";
    f.llaveMaestra = "DOCTO_CC_ID";
    f.tituloEnvio = "Enviando: CxC";
    f.estatusEnvio = "Enviando CxC";
    f.consultaIdentidad = {"select n.nombre, d.folio", "from doctos_cc d",
                           "  join conceptos_cc n on n.concepto_cc_id=d.concepto_cc_id", "where d.docto_cc_id=:id"};
    // A concept such as "Cobro" becomes the prefix "Cobro:".
    f.nombreTipo = [](const std::string& concepto) { return concepto + ":"; };
    f.detalles = detallesCC(m);
    return f;
}

// ---- receiving ------------------------------------------------------------------------------

const TextosFamilia& FamiliaCC::textos() const {
    static const TextosFamilia t{"Recibiendo CxC", "Recibiendo: CxC", "Error CC: "};
    return t;
}

std::vector<SubTablaRecibida> FamiliaCC::subtablas() const {
    return {{"VENC", 0}, {"IMPTES", 2}, {"SUBM", 0}, {"IMPDOC", 0}, {"XML", 0},
            {"FMC", 0},  {"XMLSUST", 0}, {"MOTCAN", 0}, {"ANTCC", 0}};
}

void FamiliaCC::prepara(RecepcionDocumentos& r) {
    // Read once per receive: whether the optional MOTIVOS_CANCELACION table and ESTATUS_ANT column
    // exist, and whether bank integration (INTEG_BA_CC = 'S') restricts removals; a missing
    // registry row means no integration.
    conMotivos_ = m_.ExisteTabla("MOTIVOS_CANCELACION");
    conEstatusAnterior_ = m_.ExisteCampo("DOCTOS_CC", "ESTATUS_ANT");
    fb::Statement& q = r.sentencia({"select valor", "from registry", "where nombre='INTEG_BA_CC'", "  and padre_id=",
                                    "    (select elemento_id", "     from registry",
                                    "     where padre_id=0 and nombre='PreferenciasEmpresa')"});
    q.exec();
    integracionBancos_ = !q.eof() && recorta(q.field(0u).asString()) == "S";
    q.close();
}

void FamiliaCC::identifica(RecepcionDocumentos&, DocumentoRecibido& d) {
    TablaMemoria& M = *d.maestro;
    // The per-document state starts clear, including the TorbSQL fields the removal and import
    // code use, so nothing carries over from the previous document.
    m_.idDepositoCC = 0;
    m_.listaCCIds.clear();
    importe_ = 0;
    depositoAnterior_ = 0;
    conCreditos_ = false;
    d.folio = textoCampo(M, "FOLIO");
    d.tipo = textoCampo(M, "CONCEPTO_CC_ID_1");
    // A master row without FOLIO is named by D_ID1_1 and D_NOMBRE1 instead, the same fields
    // cambiaFolioPendiente reads as the previous name.
    if (d.folio.empty()) {
        d.tipo = textoCampo(M, "D_ID1_1");
        d.folio = textoCampo(M, "D_NOMBRE1");
    }
    d.nombre = d.tipo + ": " + FolioVisible(d.folio);
    d.canceladoEntrante = textoCampo(M, "CANCELADO") == "S";
    const CopiaLocal c = IdentidadDocumentos(m_).cc(d.tipo, d.folio);
    d.idLocal = c.id;
    d.canceladoLocal = c.cancelado;
    d.creacionLocal = c.creacion;
    // The stamped flag of the local copy is kept so that elimina can refuse to delete it.
    timbrado_ = c.timbrado;
}

bool FamiliaCC::esCredito(const DocumentoRecibido& d) const {
    return textoCampo(*d.maestro, "NATURALEZA_CONCEPTO") == "R";
}

bool FamiliaCC::elimina(RecepcionDocumentos& r, DocumentoRecibido& d) {
    // With no local copy there is nothing to delete, and that counts as success.
    if (d.idLocal <= 0) return true;
    if (integracionBancos_) {
        // Under bank integration, any non-empty reason returned for this document blocks its
        // deletion.
        const std::string motivo = Eliminaciones(m_).Doctos_cc_exceptions(d.idLocal, m_.iConcepto,
                                                                           textoCampo(*d.maestro, "NATURALEZA_CONCEPTO"));
        if (!motivo.empty()) {
            m_.Log(motivo);
            return false;
        }
    }
    if (documentoInterno(r, d)) return false;
    if (timbrado_) {
        m_.Log("  <> El documento [" + d.nombre + "] está timbrado, no se puede eliminar.");
        return false;
    }
    return Eliminaciones(m_).EliminaCC(d.idLocal, true, false, true, "elimina");
}

// An ordinary receive leaves the ERP's internal documents alone; a
// requested one gets the next collections folio of this database.
bool FamiliaCC::documentoInterno(RecepcionDocumentos& r, DocumentoRecibido& d) {
    if (!folioInterno(d.folio)) return false;
    // Outside a request (anidado_ at 0), or on a deletion, an internal document is skipped
    // entirely; only one fetched through solicita is stored.
    if (anidado_ == 0 || d.cambio == "D") {
        m_.Log("  <> Se ignoran los documentos internos de Microsip.");
        return true;
    }
    // The first column the procedure returns is the new folio; when it returns no row, the folio
    // becomes empty.
    fb::Statement& q = r.sentencia({"execute procedure gen_folio_cobros_ventas"});
    q.exec();
    const std::string folio = q.eof() ? std::string() : recorta(q.field(0u).asString());
    q.close();
    TablaMemoria& M = *d.maestro;
    // The master row is rewritten so the stored document carries the new folio, and its identity
    // is then looked up again under that folio.
    M.edita();
    M.campo("FOLIO").setString(folio);
    M.graba();
    d.folio = folio;
    d.nombre = d.tipo + ": " + FolioVisible(folio);
    d.idLocal = IdentidadDocumentos(m_).cc(d.tipo, folio).id;
    m_.fLocalDocID = d.idLocal;
    return false;
}

void FamiliaCC::antesDelMaestro(RecepcionDocumentos& r, DocumentoRecibido& d) {
    if (documentoInterno(r, d)) {
        d.omitido = true;
        return;
    }
    // A false result means removing the old copy failed, so the document is skipped.
    if (!cambiaFolioPendiente(r, d)) {
        d.omitido = true;
        return;
    }
    // A charge asked to be rebuilt with its credits is rebuilt whole, and
    // its credits are asked for once it is committed.
    if (d.cambio == "Z") {
        // Only a charge asks for its credits afterwards; a credit sent with Z is simply rebuilt.
        conCreditos_ = !esCredito(d);
        d.cambio = "U";
    }
    // An E change on a document with no local copy, or with no import rows, is handled as a full
    // update U instead.
    if (d.cambio == "E" && (d.idLocal <= 0 || noTieneImportes(d.idLocal))) d.cambio = "U";
    // maestroNuevo_ later decides whether reemplaza removes anything and whether guardaDetalle
    // reapplies the master row.
    maestroNuevo_ = d.idLocal <= 0;
}

bool FamiliaCC::cambiaFolioPendiente(RecepcionDocumentos& r, DocumentoRecibido& d) {
    TablaMemoria& M = *d.maestro;
    const std::string anterior = textoCampo(M, "D_NOMBRE1");
    // Acts only when the document went from ESTATUS_ANT 'P' to ESTATUS 'N', its previous name
    // starts with Z and it now has a folio; any other document passes through unchanged.
    if (!conEstatusAnterior_ || textoCampo(M, "ESTATUS_ANT") != "P" || textoCampo(M, "ESTATUS") != "N" ||
        anterior.empty() || anterior[0] != 'Z' || textoCampo(M, "FOLIO").empty())
        return true;
    const int viejo = IdentidadDocumentos(m_).cc(textoCampo(M, "D_ID1_1"), anterior).id;
    // Both the copy under the previous folio and the current local copy are removed; when the two
    // ids are the same, the break prevents a second removal.
    for (const int id : {viejo, d.idLocal}) {
        if (id <= 0) continue;
        if (!Eliminaciones(m_).EliminaCC(id, true, false, true, "reemplaza")) return false;
        fb::Statement& q = r.sentencia({"delete from doctos_cc", "where docto_cc_id=:id"});
        q.param("id").setInt(id);
        q.exec();
        if (id == d.idLocal) break;
    }
    // With idLocal -1 and change U, the document is then inserted as new.
    d.idLocal = -1;
    d.cambio = "U";
    m_.fLocalDocID = -1;
    return true;
}

void FamiliaCC::trasConfirmar(RecepcionDocumentos& r, DocumentoRecibido& d) {
    // Only the outermost document asks for credits, and the flag is cleared first so the request
    // is made once.
    if (!conCreditos_ || anidado_ > 0) return;
    conCreditos_ = false;
    // The request carries DETZ, the concept and the folio on separate lines, and enviaCC uses them
    // to gather the credits.
    if (!solicita(r, d.idRemoto, "los créditos.", "DETZ\r\n" + d.tipo + "\r\n" + d.folio))
        m_.Log("  <> No llegaron los créditos de [" + d.nombre + "].");
}

bool FamiliaCC::noTieneImportes(int id) {
    fb::Statement& q = m_.sentenciaAplicacion(
        uneLineas({"select first 1 docto_cc_id", "from importes_doctos_cc", "where docto_cc_id=:id"}));
    q.param("id").setInt(id);
    return primerId(q) <= 0;
}

void FamiliaCC::extrasEstatus(RecepcionDocumentos& r, DocumentoRecibido& d) {
    // The import rows follow the document's cancellation.
    if (d.cambio == "X" || d.canceladoEntrante) {
        fb::Statement& q = r.sentencia({"update importes_doctos_cc", "set cancelado=:cancelado", "where docto_cc_id=:id"});
        q.param("cancelado").setString(d.canceladoEntrante ? "S" : "N");
        q.param("id").setInt(d.idLocal);
        q.exec();
    }
    // Only a kept local copy with a change other than X gets its fiscal uses and cancellation
    // motives requested and saved.
    if (d.cambio == "X" || d.idLocal <= 0) return;
    r.pideDetalle(d, "XML;MOTCAN");
    if (!m_.sinError) return;
    m_.sinError = DatosFiscales(m_, r.sucursal()).guarda_USOS_FOLIOS_FISCALES("CC", d.idLocal, r.tabla("XML"));
    guardaMotivos(r, d.idLocal);
}

void FamiliaCC::guardaMotivos(RecepcionDocumentos& r, int id) {
    // The motives already stored are deleted before the received ones are applied, so none are
    // duplicated.
    if (!conMotivos_ || !r.conFilas("MOTCAN") || !m_.sinError) return;
    fb::Statement& q = r.sentencia({"delete from motivos_cancelacion", "where nom_tabla='DOCTOS_CC'", "  and docto_id=:id"});
    q.param("id").setInt(id);
    q.exec();
    r.aplicaDetalle("MOTCAN", 10155, "MOTIVOS_CANCELACION", "DOCTO_ID");
}

bool FamiliaCC::reemplaza(RecepcionDocumentos&, DocumentoRecibido& d) {
    // A new master has no old copy to remove.
    if (maestroNuevo_) return true;
    // The credits other documents applied to a charge are kept and put back.
    const bool copia = !esCredito(d) && !d.canceladoEntrante;
    if (Eliminaciones(m_).EliminaCC(d.idLocal, true, copia, false, "reemplaza")) {
        // The deposit id, read right after the removal, is what redeposita later uses to put the
        // rebuilt document back when it is positive.
        depositoAnterior_ = m_.idDepositoCC;
        return true;
    }
    d.omitido = true;
    return false;
}

void FamiliaCC::guardaDetalle(RecepcionDocumentos& r, DocumentoRecibido& d) {
    if (!m_.fConectado) return;
    if (!maestroNuevo_) {
        // The old copy went with its master row: the master row comes back.
        d.idLocal = r.aplicaMaestro(d, d.idLocal);
        m_.fLocalDocID = d.idLocal;
    }
    // Each detail step below stops once sinError turns false, so a failure leaves the later tables
    // untouched.
    const int id = d.idLocal;
    guardaMotivos(r, id);
    if (!m_.sinError || id <= 0) return;
    // Advances and import rows request missing documents through solicita with no type, so each
    // remote document is asked for at most once.
    const auto solicitaCC = [&](std::int64_t remoto, const std::string& descripcion) {
        return solicita(r, remoto, descripcion);
    };
    if (!AnticiposCC(r, d, solicitaCC).guarda(id)) {
        m_.sinError = false;
        return;
    }
    r.aplicaDetalle("VENC", 10151, "VENCIMIENTOS_CARGOS_CC", "DOCTO_CC_ID");
    if (!m_.sinError) return;
    ImportesCC importes(r, d, solicitaCC);
    // Checked before the import rows are saved: the received tax lines are applied only when this
    // document had none at that point.
    const bool sinImpuestos = sinImpuestosDeImportes(id);
    if (!importes.guarda()) {
        // Outside a request the document fails with its rows.
        m_.sinError = false;
        return;
    }
    // The total of the saved import rows is kept in importe_.
    importe_ = importes.total();
    if (sinImpuestos) {
        descartaImpuestosSinImporte(r);
        // Tax lines are applied with IMPTES as their parent table, after the lines without a
        // written import row have been dropped.
        r.aplicaDetalle("IMPDOC", 10154, "IMPORTES_DOCTOS_CC_IMPTOS", "IMPTE_DOCTO_CC_ID", "IMPTES");
    }
    if (!m_.sinError) return;
    Eliminaciones(m_).ReInsertaImpDocCC(-1, false);
    m_.sinError = m_.sinError && guardaSubMovimientos(r, id);
    guardaFiscalesYFormas(r, d);
    // Only a credit whose SISTEMA_ORIGEN is PV is linked to its point-of-sale module.
    if (m_.sinError && esCredito(d) && textoCampo(*d.maestro, "SISTEMA_ORIGEN") == "PV")
        LigasModulos(m_).LigaCC_PVVE(id, d.folio, "PV");
    if (m_.sinError && depositoAnterior_ > 0) redeposita(id);
}

bool FamiliaCC::solicita(RecepcionDocumentos& r, std::int64_t remoto, const std::string& descripcion,
                         const std::string& tipo) {
    // A document the sender could not give is not asked for again (a
    // charge's credits are asked for whenever it is rebuilt).
    if (remoto <= 0 || (tipo.empty() && !m_.solicitadosCC.insert(remoto).second)) return false;
    // The requested document runs the same steps: the asking one's state
    // waits aside (its kept credits must not pay the requested one).
    EstadoDocumento espera{std::move(m_.mImpCC), std::move(m_.listaCCIds), m_.idDepositoCC, importe_,
                           depositoAnterior_, timbrado_, maestroNuevo_};
    m_.mImpCC.clear();
    m_.listaCCIds.clear();
    // While anidado_ is above zero, documentoInterno accepts internal folios and trasConfirmar
    // asks for no credits.
    ++anidado_;
    bool llego = false;
    try {
        llego = r.solicitaDocumento(remoto, descripcion, tipo);
    } catch (...) {
        // State is restored on the exception path too, so the asking document's kept credits are
        // not lost.
        --anidado_;
        restaura(espera);
        throw;
    }
    --anidado_;
    restaura(espera);
    return llego;
}

void FamiliaCC::restaura(EstadoDocumento& e) {
    m_.mImpCC = std::move(e.creditos);
    m_.listaCCIds = std::move(e.llaves);
    m_.idDepositoCC = e.deposito;
    importe_ = e.importe;
    depositoAnterior_ = e.depositoAnterior;
    timbrado_ = e.timbrado;
    maestroNuevo_ = e.maestroNuevo;
}

// Tax lines of import rows this document did not write (the document
// they belong to writes them) are left out.
void FamiliaCC::descartaImpuestosSinImporte(RecepcionDocumentos& r) {
    TRTabla* impuestos = r.tabla("IMPDOC");
    TRTabla* importes = r.tabla("IMPTES");
    if (!impuestos || !importes || !r.conFilas("IMPDOC") || !r.conFilas("IMPTES")) return;
    // Walks backwards, so deleting a row does not shift the rows still to be visited.
    for (std::size_t fila = impuestos->numFilas(); fila-- > 0;) {
        impuestos->irA(fila);
        const std::string importe = textoCampo(*impuestos, "IMPTE_DOCTO_CC_ID");
        // A tax line is dropped when its import row is absent from IMPTES, or when that row's ID
        // is null or not positive.
        if (!importes->localiza({"IMPTE_DOCTO_CC_ID"}, {importe}) || importes->campo("ID").isNull() ||
            importes->campo("ID").asInt64() <= 0)
            impuestos->borra();
    }
}

bool FamiliaCC::sinImpuestosDeImportes(int id) {
    fb::Statement& q = m_.sentenciaAplicacion(
        uneLineas({"select first 1 t.impte_docto_cc_impto_id", "from importes_doctos_cc_imptos t",
                   "  join importes_doctos_cc i on i.impte_docto_cc_id=t.impte_docto_cc_id", "where i.docto_cc_id=:id"}));
    q.param("id").setInt(id);
    // Returns true when none of the document's import rows has a tax line.
    return primerId(q) <= 0;
}

bool FamiliaCC::guardaSubMovimientos(RecepcionDocumentos& r, int id) {
    TRTabla* t = r.tabla("SUBM");
    if (!t || !r.conFilas("SUBM")) return true;
    fb::Statement& ins = r.sentencia({"INSERT INTO sub_movtos_cc", "(docto_cc_id, sub_movto_id)",
                                      "VALUES (:docto_cc_id, :sub_movto_id)"});
    for (std::size_t fila = 0; fila < t->numFilas(); ++fila) {
        t->irA(fila);
        // A sub-movement whose document has no local copy is skipped rather than failing the save.
        const int sub = IdentidadDocumentos(m_).cc(textoCampo(*t, "NOMBRE"), textoCampo(*t, "FOLIO")).id;
        if (sub <= 0) continue;
        try {
            ins.param("docto_cc_id").setInt(id);
            ins.param("sub_movto_id").setInt(sub);
            ins.exec();
        } catch (const fb::Error& e) {
            // Only database errors are caught here; the document then fails, and any other
            // exception propagates.
            m_.Log("Error al guardar sub_movtos_cc: " + TraduceError(e.what()));
            return false;
        }
    }
    return true;
}

void FamiliaCC::guardaFiscalesYFormas(RecepcionDocumentos& r, DocumentoRecibido& d) {
    if (!m_.sinError) return;
    DatosFiscales fiscales(m_, r.sucursal());
    // The substitute XML is saved only if the fiscal uses were saved.
    m_.sinError = fiscales.guarda_USOS_FOLIOS_FISCALES("CC", d.idLocal, r.tabla("XML")) &&
                  fiscales.guardaXMLSustituto("DOCTOS_CC", d.idLocal, r.tabla("XMLSUST"));
    // Collection forms are written only when FMC arrived with rows.
    if (m_.sinError && r.conFilas("FMC"))
        m_.sinError = GuardaFormasCobroDoctos(m_, r.sucursal(), *r.tabla("FMC"), "DOCTOS_CC", d.idLocal);
}

// The rebuilt document goes back into the deposit that held it.
void FamiliaCC::redeposita(int id) {
    fb::Statement& q = m_.sentenciaAplicacion(uneLineas(
        {"INSERT INTO depositos_cc_det", "(deposito_cc_det_id, deposito_cc_id, docto_cc_id)",
         "VALUES (:dep_cc_det_id, :dep_cc_id, :doc_cc_id)"}));
    q.param("dep_cc_det_id").setInt(-1);
    q.param("dep_cc_id").setInt(depositoAnterior_);
    q.param("doc_cc_id").setInt(id);
    q.exec();
}

// Receivables documents report no line count.
std::size_t FamiliaCC::partidas(RecepcionDocumentos&) { return 0; }

}  // namespace vx
