/*
 * Sends and receives purchase documents (DOCTOS_CM). The sending side gives an identity query and
 * a list of named detail queries, all bound to the document's id. FamiliaCM is the receiving
 * family: prepara reads company preferences, identifica finds the local copy by kind and folio,
 * conservaCopia keeps a copy that is already committed elsewhere, and reemplaza or elimina clear
 * the old copy. guardaDetalle writes the master, the detail tables and the links, applies the
 * purchase through the ERP procedure, and records links to other modules. Most failures are
 * carried in m_.sinError, which later steps check before they run.
 */
#include "engine/documentos/Compras.h"

#include <map>

#include "core/Texto.h"
#include "db/Util.h"
#include "db/fb/Error.h"
#include "engine/TorbSQL.h"
#include "engine/documentos/ArchivosAdjuntos.h"
#include "engine/documentos/Consultas.h"
#include "engine/documentos/DatosFiscales.h"
#include "engine/documentos/Eliminaciones.h"
#include "engine/documentos/EliminacionesCP.h"
#include "engine/documentos/IdentidadDocumentos.h"
#include "engine/documentos/LigasModulos.h"
#include "engine/documentos/PuntoGuardado.h"
#include "engine/documentos/RecepcionDocumentos.h"
#include "link/RComps.h"
#include "link/Transport.h"

namespace vx {
namespace {

// The free-field tables of purchases: receive name and ERP table.
const std::vector<std::pair<std::string, std::string>> kLibres = {{"LIBCM", "LIBRES_COM_CM"},
                                                                  {"LIBDEVCM", "LIBRES_DEVCOM_CM"},
                                                                  {"LIBOC", "LIBRES_OCO_CM"},
                                                                  {"LIBRERCM", "LIBRES_REC_CM"},
                                                                  {"LIBREDRCM", "LIBRES_DEVREC_CM"}};

// Internal code of the inventory concept a purchase kind produces.
std::string codigoIN(const std::string& tipo) {
    // A kind with no entry, such as "O", gives an empty code, and reemplazo then removes no
    // inventory document.
    static const std::map<std::string, std::string> kCodigos = {{"C", "C"}, {"R", "P"}, {"D", "c"}, {"r", "r"}};
    const auto it = kCodigos.find(tipo);
    return it == kCodigos.end() ? "" : it->second;
}
// Internal code of the payables concept a purchase kind produces.
std::string codigoCP(const std::string& tipo) { return tipo == "C" || tipo == "D" ? tipo : ""; }

// Each entry pairs the name the receiver asks for with its query. The hand-written ones join
// kinds, folios, names and positions so the receiver can find its own rows without the sender's
// ids.
std::vector<ConsultaDetalle> detallesCM(TorbSQL& m) {
    std::vector<ConsultaDetalle> d;
    const std::string delDocumento = "WHERE %%.DOCTO_CM_ID=:ID";
    for (const auto& [nombre, tabla] : std::vector<std::pair<std::string, std::string>>{
             {"PROEVE", "DOCTOS_CM_PROEVE"}, {"IMPTO", "IMPUESTOS_DOCTOS_CM"},
             {"VENC", "VENCIMIENTOS_CARGOS_CM"}, {"DET", "DOCTOS_CM_DET"}})
        d.push_back({nombre, m.getSQLdirecto(tabla, delDocumento, "DOCTOS_CM", "DOCTO_CM_ID")});
    d.push_back({"DISCR", uneLineas({"SELECT p.desglose_discreto_cm_id, p.docto_cm_det_id, a.nombre art_discreto_id_1,",
                                     "  d.clave art_discreto_id_2, p.unidades", "FROM desglose_en_discretos_cm p",
                                     "  JOIN doctos_cm_det pd on pd.docto_cm_det_id=p.docto_cm_det_id",
                                     "  JOIN articulos_discretos d on d.art_discreto_id=p.art_discreto_id",
                                     "  JOIN articulos a on a.articulo_id=d.articulo_id", "WHERE pd.docto_cm_id=:id"})});
    // Tipo 1 rows are links where this document is the source; tipo 2 rows are links where it is
    // the destination. The id is the other document's id at the sender, which pideLigadas passes
    // on when it asks for a missing one.
    d.push_back({"LIGAS", uneLineas({"select 1 tipo, v.tipo_docto, v.folio, l.docto_cm_dest_id id", "from doctos_cm_ligas l",
                                     "  join doctos_cm v on v.docto_cm_id=l.docto_cm_dest_id",
                                     "where l.docto_cm_fte_id=:id", "union all",
                                     "select 2, v.tipo_docto, v.folio, l.docto_cm_fte_id", "from doctos_cm_ligas l",
                                     "  join doctos_cm v on v.docto_cm_id=l.docto_cm_fte_id",
                                     "where l.docto_cm_dest_id=:id"})});
    // Read by index in guardaLigasPartidas: 0 is the direction, 1 is this document's line
    // position, and 2-4 are the other document's kind, folio and line position.
    d.push_back({"LIGAS_DET",
                 uneLineas({"select 1 as tipo, df.posicion, md.tipo_docto, md.folio, dd.posicion", "from doctos_cm_ligas_det l",
                            "  join doctos_cm_det df on df.docto_cm_det_id=l.docto_cm_det_fte_id and df.docto_cm_id=:id",
                            "  join doctos_cm_det dd on dd.docto_cm_det_id=l.docto_cm_det_dest_id",
                            "  join doctos_cm md on md.docto_cm_id = dd.docto_cm_id", "union all",
                            "select 2, dd.posicion, md.tipo_docto, md.folio, df.posicion", "from doctos_cm_ligas_det l",
                            "  join doctos_cm_det df on df.docto_cm_det_id=l.docto_cm_det_fte_id",
                            "  join doctos_cm_det dd on dd.docto_cm_det_id=l.docto_cm_det_dest_id and dd.docto_cm_id=:id",
                            "  join doctos_cm md on md.docto_cm_id = df.docto_cm_id"})});
    // Payables links carry the supplier name, concept name and folio; inventory links carry a null
    // supplier. Both carry the link kind in the fifth column, which guardaLigasModulos stores.
    d.push_back({"ENTRESIS", uneLineas({"select 'CP', p.nombre, n.nombre ,v.folio,s.tipo_docto ligatipo",
                                        "from doctos_entre_sis s", "  join doctos_cp v on v.docto_cp_id=s.docto_dest_id",
                                        "  join proveedores p on p.proveedor_id=v.proveedor_id",
                                        "  join conceptos_cp n on n.concepto_cp_id=v.concepto_cp_id",
                                        "where s.clave_sis_fte='CM'", "  and s.docto_fte_id=:id", "union all",
                                        "select 'IN', null, n.nombre ,v.folio,s.tipo_docto ligatipo",
                                        "from doctos_entre_sis s", "  join doctos_in v on v.docto_in_id=s.docto_dest_id",
                                        "  join conceptos_in n on n.concepto_in_id=v.concepto_in_id",
                                        "where s.clave_sis_fte='CM'", "  and s.docto_fte_id=:id"})});
    // The uuid column is sent only where CFD_RECIBIDOS has CFDI_ID; otherwise only the date and
    // xml are sent.
    d.push_back({"XML", m.ExisteCampo("CFD_RECIBIDOS", "CFDI_ID")
                            ? uneLineas({"select c.fecha, c.xml, r.uuid", "from cfd_recibidos c",
                                         "  left join repositorio_cfdi r on r.cfdi_id=c.cfdi_id",
                                         "where c.clave_sistema='CM'", "  and docto_id=:id"})
                            : uneLineas({"select fecha, xml", "from cfd_recibidos",
                                         "where clave_sistema='CM' and docto_id=:id"})});
    // Free-field tables are sent only where they exist in this database, as is line tax.
    for (const auto& [nombre, tabla] : kLibres)
        if (m.ExisteTabla(tabla)) d.push_back({nombre, "SELECT *\r\nFROM " + tabla + "\r\nWHERE docto_cm_id= :ID"});
    if (m.ExisteTabla("IMPUESTOS_DOCTOS_CM_DET"))
        d.push_back({"IMPDET", m.getSQLdirecto("IMPUESTOS_DOCTOS_CM_DET", delDocumento, "DOCTOS_CM_DET", "DOCTO_CM_DET_ID")});
    d.push_back({"AADJ", consultaAdjuntos("DOCTOS_CM")});
    return d;
}

}  // namespace

// An unknown kind is shown in brackets, so "X" gives "[X]: ".
std::string nombreTipoCM(const std::string& tipo) {
    static const std::map<std::string, std::string> kNombres = {{"C", "Compra: "},
                                                                {"R", "Recepción: "},
                                                                {"D", "Devolución: "},
                                                                {"O", "Orden de compra: "},
                                                                {"r", "Dev de recepción: "}};
    const auto it = kNombres.find(tipo);
    return it == kNombres.end() ? "[" + tipo + "]: " : it->second;
}

std::string nombreCM(const std::string& tipo, const std::string& folio, const std::string& folioProveedor) {
    return nombreTipoCM(tipo) + FolioVisible(folio) + " Doc. Prov.: " + folioProveedor;
}

EnvioFamilia envioCM(TorbSQL& m) {
    EnvioFamilia f;
    f.idTabla = 1009;
    f.tablaMaestra = "DOCTOS_CM";
    f.llaveMaestra = "DOCTO_CM_ID";
    f.tituloEnvio = "Enviando: Compras";
    f.estatusEnvio = "Enviando Compras";
    // The receiver matches a document by this kind and folio.
    f.consultaIdentidad = {"select tipo_docto, folio", "from doctos_cm", "where docto_cm_id=:id"};
    f.nombreTipo = [](const std::string& tipo) { return nombreTipoCM(tipo); };
    f.detalles = detallesCM(m);
    return f;
}

// ---- receiving ------------------------------------------------------------------------------

const TextosFamilia& FamiliaCM::textos() const {
    static const TextosFamilia t{"Recibiendo Compras", "Recibiendo: Compras", "cmE:"};
    return t;
}

// Names every table detallesCM may send, free-field tables included whether or not they exist
// here.
std::vector<SubTablaRecibida> FamiliaCM::subtablas() const {
    std::vector<SubTablaRecibida> t = {{"PROEVE", 0}, {"IMPTO", 0},    {"VENC", 0},     {"DET", 2},
                                       {"DISCR", 0},  {"LIGAS", 0},    {"LIGAS_DET", 0}, {"ENTRESIS", 0},
                                       {"XML", 0},    {"IMPDET", 0},   {"AADJ", 0}};
    for (const auto& [nombre, tabla] : kLibres) t.push_back({nombre, 0});
    return t;
}

// Read once per reception. Missing preferences fall back to "N", so there is no inventory
// integration, and to "P" as the costing method; aplicaCM uses both.
void FamiliaCM::prepara(RecepcionDocumentos&) {
    conImpuestosDet_ = m_.ExisteTabla("IMPUESTOS_DOCTOS_CM_DET");
    const auto pref = preferenciasEmpresa(m_);
    const auto valor = [&](const std::string& nombre, const std::string& omision) {
        const auto it = pref.find(nombre);
        return it == pref.end() ? omision : it->second;
    };
    integIN_ = valor("INTEG_IN_CM", "N") == "S";
    metodoCosteo_ = valor("METODO_COSTEO", "P");
}

// When TIPO_DOCTO or FOLIO is empty, D_NOMBRE1 or D_NOMBRE2 supplies it. The local copy is then
// found by that kind and folio.
void FamiliaCM::identifica(RecepcionDocumentos&, DocumentoRecibido& d) {
    TablaMemoria& M = *d.maestro;
    d.tipo = textoCampo(M, "TIPO_DOCTO");
    if (d.tipo.empty()) d.tipo = textoCampo(M, "D_NOMBRE1");
    d.folio = textoCampo(M, "FOLIO");
    if (d.folio.empty()) d.folio = textoCampo(M, "D_NOMBRE2");
    d.canceladoEntrante = textoCampo(M, "ESTATUS") == "C";
    d.nombre = nombreCM(d.tipo, d.folio, textoCampo(M, "FOLIO_PROV"));
    const CopiaLocal c = IdentidadDocumentos(m_).cm(d.tipo, d.folio);
    d.idLocal = c.id;
    d.canceladoLocal = c.cancelado;
    d.creacionLocal = c.creacion;
}

// A purchase whose payables document has payments applied, or a reception
// already converted into a purchase, keeps its old version.
bool FamiliaCM::conservaCopia(RecepcionDocumentos& r, DocumentoRecibido& d) {
    if (d.idLocal <= 0) return false;
    // Counts uncancelled credit rows ('R') of the payables documents this purchase produced whose
    // credit applies to a different document.
    if (conCreditosAplicados(r, d.idLocal)) {
        m_.Log("<> La [" + d.nombre + "] tiene créditos aplicados, se ignoran los cambios");
        return true;
    }
    if (d.tipo == "R" && convertidaEnCompra(r, d.idLocal)) {
        m_.Log("<> La [" + d.nombre + "] ya fue convertida en compra, se ignoran los cambios.");
        return true;
    }
    return false;
}

// Deleting reuses reemplazo with `completo` set, which also drops the master row.
bool FamiliaCM::elimina(RecepcionDocumentos& r, DocumentoRecibido& d) { return reemplazo(r, d, true); }

// A purchase changed together with the documents linked to it is rebuilt whole.
void FamiliaCM::antesDelMaestro(RecepcionDocumentos&, DocumentoRecibido& d) {
    if (d.cambio == "X") d.cambio = "U";
    // The ERP's apply marks it applied again here, which queues it for the
    // other branches.
    const int col = d.maestro->indiceCampo("APLICADO");
    // Only an update of a document that does not arrive cancelled and has an APLICADO column gets
    // "N" written into the received master.
    if (d.cambio != "U" || d.canceladoEntrante || col < 0) return;
    d.maestro->edita();
    d.maestro->campo(static_cast<std::size_t>(col)).setTexto("N");
    d.maestro->graba();
}

void FamiliaCM::extrasEstatus(RecepcionDocumentos& r, DocumentoRecibido& d) {
    // On a status change only the CFDI is refreshed, after asking the sender for the XML rows.
    r.pideDetalle(d, "XML");
    if (m_.sinError) guardaComprobante(r, d.idLocal);
}

bool FamiliaCM::reemplaza(RecepcionDocumentos& r, DocumentoRecibido& d) {
    // Linked purchases missing here come first, before this one has
    // written anything their apply could wait on.
    pideLigadas(r);
    return m_.sinError && reemplazo(r, d, false);
}

bool FamiliaCM::conCreditosAplicados(RecepcionDocumentos& r, int id) {
    fb::Statement& q = r.sentencia({"SELECT count(*)", "FROM doctos_entre_sis d",
                                    "  join importes_doctos_cp i on i.docto_cp_acr_id=d.docto_dest_id and i.tipo_impte='R'",
                                    "WHERE clave_sis_fte = 'CM' and docto_fte_id = :id",
                                    "  and i.docto_cp_id<>i.docto_cp_acr_id", "  and i.cancelado<>'S'"});
    q.param("id").setInt(id);
    return primerId(q) > 0;
}

bool FamiliaCM::convertidaEnCompra(RecepcionDocumentos& r, int id) {
    fb::Statement& q = r.sentencia({"SELECT count(*)", "FROM doctos_cm_ligas l",
                                    "  join doctos_cm c on c.docto_cm_id=l.docto_cm_dest_id", "WHERE l.docto_cm_fte_id = :id",
                                    "  and c.tipo_docto = 'C'"});
    q.param("id").setInt(id);
    return primerId(q) > 0;
}

// The old copy makes room for the new one (its detail, or with `completo`
// the whole document), with what it produced in payables and inventory; a
// refusal leaves everything as it was.
bool FamiliaCM::reemplazo(RecepcionDocumentos& r, const DocumentoRecibido& d, bool completo) {
    const int id = d.idLocal;
    if (id <= 0) return true;
    // The deletes run under a savepoint. Only a complete run reaches libera, and a database error
    // is undone with deshaz.
    PuntoGuardado punto(m_);
    try {
        auto borra = [&](const std::vector<std::string>& sql) {
            fb::Statement& q = r.sentencia(sql);
            q.param("id").setInt(id);
            q.exec();
        };
        borra({"DELETE FROM doctos_cm_det", "WHERE docto_cm_id = :id"});
        borra({"DELETE FROM impuestos_doctos_cm", "WHERE docto_cm_id = :id"});
        borra({"DELETE FROM vencimientos_cargos_cm", "WHERE docto_cm_id = :id"});
        if (!quitaProducidos(r, id)) return false;
        const std::string proveedor = textoCampo(*d.maestro, "PROVEEDOR_ID_1");
        // Kinds C and D remove their internal payables document by supplier and folio, but only
        // when the master names a supplier.
        if (const std::string cp = codigoCP(d.tipo); !cp.empty() && !proveedor.empty() &&
                                                     !EliminacionesCP(m_).elimina_docto_cp_interno(cp, proveedor, d.folio))
            return false;
        // Kinds C, R, D and r then remove their internal inventory document by concept code and
        // folio.
        if (const std::string in = codigoIN(d.tipo); !in.empty() && !Eliminaciones(m_).elimina_docto_in_interno(in, d.folio))
            return false;
        if (completo) borra({"DELETE FROM doctos_cm", "WHERE docto_cm_id = :id"});
        punto.libera();
        return true;
    } catch (const fb::Error& e) {
        punto.deshaz();
        // Any error other than a foreign-key violation propagates after the undo. A foreign-key
        // violation refuses the replacement with a log line.
        if (!e.tiene(fb::codigo::kLlaveForanea)) throw;
        m_.Log("<> No se reemplaza la [" + d.nombre + "] porque tiene referencias a otros datos en Compras");
        return false;
    }
}

// The payables and inventory documents the purchase produced.
bool FamiliaCM::quitaProducidos(RecepcionDocumentos& r, int id) {
    std::vector<std::pair<std::string, int>> producidos;
    fb::Statement& q = r.sentencia({"SELECT clave_sis_dest, docto_dest_id", "FROM doctos_entre_sis",
                                    "WHERE clave_sis_fte = 'CM'", "  and docto_fte_id = :id"});
    q.param("id").setInt(id);
    // All targets are collected and the cursor closed before any removal, so the query is finished
    // before EliminaCP and EliminaIN run their own statements.
    for (q.exec(); !q.eof(); q.next()) producidos.emplace_back(recorta(q.field(0u).asString()), q.field(1u).asInt());
    q.close();
    // Destinations of other modules are ignored. The first removal that fails stops the loop,
    // leaving later ones in place.
    for (const auto& [modulo, destino] : producidos) {
        int borrados = 0;
        if (modulo == "CP" && !EliminacionesCP(m_).EliminaCP(destino, true)) return false;
        if (modulo == "IN" && !Eliminaciones(m_).EliminaIN(destino, "", borrados)) return false;
    }
    return true;
}

void FamiliaCM::guardaDetalle(RecepcionDocumentos& r, DocumentoRecibido& d) {
    if (!m_.fConectado) return;
    // aplicaMaestro returns the id the master ended with, and every later step and fLocalDocID use
    // that id.
    d.idLocal = r.aplicaMaestro(d, d.idLocal);
    m_.fLocalDocID = d.idLocal;
    guardaTablas(r, d.idLocal);
    guardaLigas(r, d.idLocal);
    guardaLigasPartidas(r, d.idLocal);
    // The ERP apply runs only when every write before it succeeded and the document does not
    // arrive cancelled. Module links are written after it, and their own check of sinError skips
    // them if the apply failed.
    if (m_.sinError && !d.canceladoEntrante) aplicaCM(r, d);
    guardaLigasModulos(r, d.idLocal);
}

void FamiliaCM::guardaTablas(RecepcionDocumentos& r, int id) {
    r.aplicaDetalle("PROEVE", 100901, "DOCTOS_CM_PROEVE", "DOCTO_CM_ID");
    r.aplicaDetalle("IMPTO", 100902, "IMPUESTOS_DOCTOS_CM", "DOCTO_CM_ID");
    r.aplicaDetalle("VENC", 100903, "VENCIMIENTOS_CARGOS_CM", "DOCTO_CM_ID");
    r.aplicaDetalle("DET", 100904, "DOCTOS_CM_DET", "DOCTO_CM_ID");
    if (conImpuestosDet_ && m_.sinError) {
        // Line taxes are deleted by document and then rewritten, keyed to the lines just written
        // for DET.
        fb::Statement& q = r.sentencia({"delete from impuestos_doctos_cm_det", "where docto_cm_id=:cm"});
        q.param("cm").setInt(id);
        q.exec();
        r.aplicaDetalle("IMPDET", 100907, "IMPUESTOS_DOCTOS_CM_DET", "DOCTO_CM_DET_ID", "DET");
    }
    r.aplicaDetalle("DISCR", 100905, "DESGLOSE_EN_DISCRETOS_CM", "DOCTO_CM_DET_ID", "DET");
    guardaComprobante(r, id);
    // Every free-field name is tried; aplicaDetalle receives the name whether or not that table
    // came in.
    for (const auto& [nombre, tabla] : kLibres) r.aplicaDetalle(nombre, 100906, tabla, "DOCTO_CM_ID");
    // A failed attachment store returns -2, which turns sinError false.
    if (m_.sinError && r.conFilas("AADJ"))
        m_.sinError = ArchivosAdjuntos(m_).guardaArchAdjuntos(*r.tabla("AADJ"), "DOCTOS_CM", id) == 0;
}

void FamiliaCM::guardaComprobante(RecepcionDocumentos& r, int id) {
    if (m_.sinError && r.conFilas("XML")) DatosFiscales(m_, r.sucursal()).Guarda_CFD_RECIBIDOS(id, "CM", *r.tabla("XML"));
}

// The sender's id of the linked purchase of the current LIGAS row (0: none).
namespace {
std::int64_t idRemotoLigado(TablaMemoria& ligas) {
    const int col = ligas.indiceCampo("ID");
    return col < 0 || ligas.campo(static_cast<std::size_t>(col)).isNull() ? 0
                                                                          : ligas.campo(static_cast<std::size_t>(col)).asInt64();
}
}  // namespace

void FamiliaCM::pideLigadas(RecepcionDocumentos& r) {
    TRTabla* ligas = r.tabla("LIGAS");
    if (!r.conFilas("LIGAS")) return;
    // Stops as soon as the link drops or an error is flagged. Documents already present locally
    // are not requested.
    for (std::size_t fila = 0; fila < ligas->numFilas() && m_.fConectado && m_.sinError; ++fila) {
        ligas->irA(fila);
        const std::string tipo = textoCampo(*ligas, "TIPO_DOCTO"), folio = textoCampo(*ligas, "FOLIO");
        if (IdentidadDocumentos(m_).cm(tipo, folio).existe()) continue;
        r.solicitaDocumento(idRemotoLigado(*ligas), nombreTipoCM(tipo) + FolioVisible(folio));
    }
}

// The links between purchase documents (order -> reception -> purchase ...).
void FamiliaCM::guardaLigas(RecepcionDocumentos& r, int id) {
    TRTabla* ligas = r.tabla("LIGAS");
    if (!m_.sinError || !r.conFilas("LIGAS")) return;
    m_.Log("  DOCTOS_CM_LIGAS - registros: " + std::to_string(ligas->numFilas()));
    for (std::size_t fila = 0; fila < ligas->numFilas() && m_.fConectado && m_.sinError; ++fila) {
        ligas->irA(fila);
        const std::string tipo = textoCampo(*ligas, "TIPO_DOCTO"), folio = textoCampo(*ligas, "FOLIO");
        const int otro = IdentidadDocumentos(m_).cm(tipo, folio).id;
        if (otro <= 0) {
            m_.Log("  <> No se encontró el documento: " + nombreTipoCM(tipo) + FolioVisible(folio));
            continue;
        }
        // TIPO "1" makes this document the source and the other the destination; any other value
        // reverses them. An existing pair is left as it is.
        const bool fuente = textoCampo(*ligas, "TIPO") == "1";
        fb::Statement& existe = r.sentencia({"SELECT docto_cm_liga_id", "FROM doctos_cm_ligas",
                                             "WHERE docto_cm_fte_id = :fte", "  and docto_cm_dest_id = :dest"});
        existe.param("fte").setInt(fuente ? id : otro);
        existe.param("dest").setInt(fuente ? otro : id);
        if (primerId(existe) > 0) continue;
        fb::Statement& inserta = r.sentencia({"INSERT INTO doctos_cm_ligas", "(docto_cm_liga_id, docto_cm_fte_id, docto_cm_dest_id)",
                                              "VALUES (-1, :docto_cm_fte_id, :docto_cm_dest_id)"});
        inserta.param("docto_cm_fte_id").setInt(fuente ? id : otro);
        inserta.param("docto_cm_dest_id").setInt(fuente ? otro : id);
        inserta.exec();
        m_.Ping();
    }
}

// The links between lines, found by kind, folio and position.
void FamiliaCM::guardaLigasPartidas(RecepcionDocumentos& r, int id) {
    TRTabla* ligas = r.tabla("LIGAS_DET");
    // A result with fewer than five columns is ignored as a whole.
    if (!m_.sinError || !r.conFilas("LIGAS_DET") || ligas->numCampos() < 5) return;
    fb::Statement& linea = r.sentencia({"select d.docto_cm_det_id", "from doctos_cm_det d",
                                        "where d.docto_cm_id = :doc", "  and d.posicion = :pos"});
    auto partida = [&](int docto, CampoMemoria posicion) {
        linea.param("doc").setInt(docto);
        linea.param("pos").setInt(posicion.isNull() ? -1 : posicion.asInt());
        return primerId(linea);
    };
    for (std::size_t fila = 0; fila < ligas->numFilas() && m_.sinError; ++fila) {
        ligas->irA(fila);
        const bool fuente = ligas->campo(0u).asString() == "1";
        const int otro = IdentidadDocumentos(m_).cm(recorta(ligas->campo(2u).asString()), recorta(ligas->campo(3u).asString())).id;
        if (otro <= 0) continue;
        const int propia = partida(id, ligas->campo(1u)), ajena = partida(otro, ligas->campo(4u));
        fb::Statement& liga = r.sentencia({"SELECT docto_cm_liga_id", "FROM doctos_cm_ligas",
                                           "WHERE docto_cm_fte_id = :fte", "  and docto_cm_dest_id = :dest"});
        liga.param("fte").setInt(fuente ? id : otro);
        liga.param("dest").setInt(fuente ? otro : id);
        const int idLiga = primerId(liga);
        // A line link needs both lines and the document link that guardaLigas wrote. UPDATE OR
        // INSERT keeps a repeated reception from adding it twice.
        if (propia <= 0 || ajena <= 0 || idLiga <= 0) continue;
        fb::Statement& q = r.sentencia({"UPDATE OR INSERT INTO doctos_cm_ligas_det",
                                        "(docto_cm_liga_id, docto_cm_det_fte_id, docto_cm_det_dest_id)",
                                        "VALUES (:lig, :fte_id, :dest_id)"});
        q.param("lig").setInt(idLiga);
        q.param("fte_id").setInt(fuente ? propia : ajena);
        q.param("dest_id").setInt(fuente ? ajena : propia);
        q.exec();
    }
}

// The purchase's links to the payables and inventory documents named by the sender.
void FamiliaCM::guardaLigasModulos(RecepcionDocumentos& r, int id) {
    TRTabla* t = r.tabla("ENTRESIS");
    if (!m_.sinError || !r.conFilas("ENTRESIS") || t->numCampos() < 5) return;
    for (std::size_t fila = 0; fila < t->numFilas() && m_.sinError; ++fila) {
        t->irA(fila);
        auto texto = [&](std::size_t i) { return t->campo(i).isNull() ? std::string() : recorta(t->campo(i).asString()); };
        const std::string modulo = texto(0), proveedor = texto(1), concepto = texto(2), folio = texto(3);
        // Rows for modules other than payables and inventory are skipped, and so are rows whose
        // document is not found here.
        if (modulo != "CP" && modulo != "IN") continue;
        IdentidadDocumentos identidad(m_);
        const int destino = modulo == "CP" ? identidad.cp(proveedor, concepto, folio).id : identidad.in(concepto, folio).id;
        if (destino <= 0) {
            m_.Log(" * No se encontró el Doc ligado: " + modulo + " " + concepto + ": " + FolioVisible(folio));
            continue;
        }
        LigasModulos(m_).Guarda_DOCTOS_ENTRE_SIS(destino, id, modulo, "CM", texto(4));
    }
}

// The ERP's apply of the purchase on the apply thread; an exceeded supplier
// balance does not fail a purchase, which then is applied in inventory only.
void FamiliaCM::aplicaCM(RecepcionDocumentos& r, DocumentoRecibido& d) {
    // The statement is prepared on the caller's thread. The callable catches errors into `error`,
    // so the thread never throws and the text is judged here after the join.
    fb::Statement& q = r.sentencia({"execute procedure aplica_docto_cm :id"});
    q.param("id").setInt(d.idLocal);
    std::string error;
    const auto ejecuta = [&](fb::Statement& s) {
        return [&s, &error] {
            try {
                s.exec();
            } catch (const std::exception& e) {
                error = e.what();
            }
        };
    };
    // The waits go 15, 50, 85 and 120 ms, then stay at 120 ms.
    const EsperaAplicacion espera{std::chrono::milliseconds(15),
                                  {{std::chrono::milliseconds(100), std::chrono::milliseconds(35)}}};
    const auto nada = [](const std::exception&) {};
    // When aplicaEnHilo returns false, nothing more is done here, and neither the inventory step
    // nor the error handling runs.
    if (!r.aplicaEnHilo("    Aplicando el documento de Compras - ", espera, ejecuta(q), nada)) return;
    if (!error.empty()) {
        const std::string texto = TraduceError(error);
        // Example: a purchase (C) failing with SALDO_CARGO_EXCEDIDO is logged with a note and goes
        // on; a return (D) with that error, or any other error, clears sinError.
        const bool falla = d.tipo == "D" || error.find("SALDO_CARGO_EXCEDIDO") == std::string::npos;
        std::string linea = "  <> " + texto;
        if (!falla) linea += "\r\n" + std::string(integIN_ ? "  Se aplicará solo en Inventarios" : "  No se aplicará en CxP");
        m_.Log(linea);
        if (m_.eTsp) m_.eTsp->enviaError(linea);
        if (falla) {
            m_.sinError = false;
            return;
        }
    }
    // Kind C and a company without inventory integration stop here. Every other kind gets its
    // inventory document from genera_docto_in_cm with the costing method.
    if (d.tipo == "C" || !integIN_) return;
    fb::Statement& in = r.sentencia({"execute procedure genera_docto_in_cm :id, :metcost"});
    in.param("id").setInt(d.idLocal);
    in.param("metcost").setString(metodoCosteo_);
    error.clear();
    if (!r.aplicaEnHilo("    Generando el documento de Inventarios - ", espera, ejecuta(in), nada)) return;
    if (error.empty()) return;
    const std::string linea = "  <> " + TraduceError(error);
    m_.Log(linea);
    if (m_.eTsp) m_.eTsp->enviaError(linea);
    m_.sinError = false;
}

std::size_t FamiliaCM::partidas(RecepcionDocumentos& r) {
    const TRTabla* det = r.tabla("DET");
    // A missing or inactive DET table counts as zero lines.
    return det && det->activa() ? det->numFilas() : 0;
}

double FamiliaCM::importe(const DocumentoRecibido& d) {
    const int i = d.maestro->indiceCampo("IMPORTE_NETO");
    // A missing or null IMPORTE_NETO column reports an amount of 0.
    return i < 0 || d.maestro->campo(static_cast<std::size_t>(i)).isNull() ? 0 : d.maestro->campo(static_cast<std::size_t>(i)).asDouble();
}

}  // namespace vx
