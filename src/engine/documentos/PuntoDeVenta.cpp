/*
 * Sends and receives point-of-sale documents (DOCTOS_PV). envioPV lists the master, then payments,
 * taxes, lines and whichever optional tables exist, links in both directions, fiscal data and
 * payment forms. FamiliaPV receives them: prepara caches table presence and company preferences,
 * and identifica finds the local copy by kind and folio. reemplaza or elimina removes the old copy
 * together with what it produced in inventory and receivables. guardaDetalle writes the master,
 * its tables, fiscal data and links, runs the ERP apply procedure and links the resulting
 * receivable. Steps share state through m_ (sinError, fConectado, fLocalDocID) and pref_.
 */
#include "engine/documentos/PuntoDeVenta.h"

#include <map>

#include "core/Texto.h"
#include "db/Util.h"
#include "db/fb/Error.h"
#include "engine/TorbSQL.h"
#include "engine/documentos/Consultas.h"
#include "engine/documentos/DatosFiscales.h"
#include "engine/documentos/Eliminaciones.h"
#include "engine/documentos/FormasCobro.h"
#include "engine/documentos/LigasModulos.h"
#include "engine/documentos/PuntoGuardado.h"
#include "engine/documentos/RecepcionDocumentos.h"
#include "link/RComps.h"

namespace vx {
namespace {

const std::string kCrLf = "\r\n";

// Inventory and receivables concept codes of what a kind produces.
std::string codigoIN(const std::string& tipo) { return tipo == "V" ? "M" : tipo == "D" ? "m" : ""; }
// Examples: sale 'V' maps to inventory 'M' and receivables 'f', return 'D' to 'm' and 'd', and CxC
// payment 'P' to receivables 'p' only. Any other kind gets an empty string, which later steps read
// as producing nothing in that module.
std::string codigoCC(const std::string& tipo) { return tipo == "V" ? "f" : tipo == "D" ? "d" : tipo == "P" ? "p" : ""; }

// ---- what is sent -----------------------------------------------------------------------------

// The generic detail query: references by name, the one to `omitida` as its id.
std::string generica(TorbSQL& m, const std::string& tabla, const std::string& where, const std::string& omitida,
                     const std::string& campo) {
    return m.getSQLdirecto(tabla, where, omitida, campo);
}

// Selects rows that belong to any line of ticket :ID; the line-level TELEC and IMPDET sets both
// use it.
const std::string kDeLasLineas = "WHERE %%.DOCTO_PV_DET_ID in (select docto_pv_det_id from doctos_pv_det where docto_pv_id=:ID)";

std::vector<ConsultaDetalle> detallesPV(TorbSQL& m) {
    std::vector<ConsultaDetalle> d;
    auto si = [&](const std::string& tabla, const std::string& nombre, const std::string& sql) {
        // Optional sets are shipped only when their table exists in this database.
        if (m.ExisteTabla(tabla)) d.push_back({nombre, sql.empty() ? "" : sql});
    };
    const std::string delDocumento = "WHERE %%.DOCTO_PV_ID=:ID";
    // Payments, taxes and lines are always sent; each set below depends on its table existing.
    d.push_back({"COB", generica(m, "DOCTOS_PV_COBROS", delDocumento, "DOCTOS_PV", "DOCTO_PV_ID")});
    d.push_back({"IMPTO", generica(m, "IMPUESTOS_DOCTOS_PV", delDocumento, "DOCTOS_PV", "DOCTO_PV_ID")});
    d.push_back({"DET", generica(m, "DOCTOS_PV_DET", delDocumento, "DOCTOS_PV", "DOCTO_PV_ID")});
    // SUB carries only the two ids and reaches the ticket through a join on its lines.
    si("SUB_MOVTOS_PV", "SUB",
       uneLineas({"SELECT s.docto_pv_det_id, s.sub_movto_pv_id", "FROM sub_movtos_pv s",
                  "  join doctos_pv_det d on d.docto_pv_det_id=s.docto_pv_det_id", "WHERE d.docto_pv_id=:ID"}));
    if (m.ExisteTabla("DOCTOS_PV_DET_TRAN_ELECT"))
        d.push_back({"TELEC", generica(m, "DOCTOS_PV_DET_TRAN_ELECT", kDeLasLineas, "DOCTOS_PV_DET", "DOCTO_PV_DET_ID")});
    // Discrete articles travel as article name and discrete key (art_discreto_id_1/_2) instead of
    // local ids.
    si("DESGLOSE_EN_DISCRETOS_PV", "DISCR",
       uneLineas({"SELECT p.desglose_discreto_pv_id, p.docto_pv_det_id, a.nombre art_discreto_id_1,",
                  "  d.clave art_discreto_id_2, p.unidades", "FROM desglose_en_discretos_pv p",
                  "  join doctos_pv_det l on l.docto_pv_det_id=p.docto_pv_det_id",
                  "  join articulos_discretos d on d.art_discreto_id=p.art_discreto_id",
                  "  join articulos a on a.articulo_id=d.articulo_id", "WHERE l.docto_pv_id=:ID"}));
    if (m.ExisteTabla("IMPUESTOS_DOCTOS_PV_DET"))
        d.push_back({"IMPDET", generica(m, "IMPUESTOS_DOCTOS_PV_DET", kDeLasLineas, "DOCTOS_PV_DET", "DOCTO_PV_DET_ID")});
    if (m.ExisteTabla("MOTIVOS_CANCELACION"))
        d.push_back({"MOTCAN", generica(m, "MOTIVOS_CANCELACION", "WHERE %%.NOM_TABLA='DOCTOS_PV' and %%.DOCTO_ID=:ID", "", "")});
    if (m.ExisteTabla("DOCTOS_PV_COBROS_REFER"))
        d.push_back({"REFER", generica(m, "DOCTOS_PV_COBROS_REFER",
                                       "WHERE %%.DOCTO_PV_COBRO_ID in (select docto_pv_cobro_id from doctos_pv_cobros "
                                       "where docto_pv_id=:ID)",
                                       "DOCTOS_PV_COBROS", "DOCTO_PV_COBRO_ID")});
    // Each free-field table that exists is sent whole with select *.
    for (const auto& [nombre, tabla] : std::vector<std::pair<std::string, std::string>>{
             {"LIBDEV", "LIBRES_DEV_VTA_PV"}, {"LIBORD", "LIBRES_ORDVTA_PV"}, {"LIBPV", "LIBRES_VTA_PV"}})
        si(tabla, nombre, "SELECT * FROM " + tabla + " WHERE DOCTO_PV_ID=:ID");
    // In LIGAS, tipo 1 is a ticket this one links to as source and tipo 2 is a ticket that links
    // to this one. Each row carries the other ticket's kind, folio and sender id, which
    // restauraLigas and pideLigadas read.
    d.push_back({"LIGAS", uneLineas({"select 1 tipo, v.tipo_docto, v.folio, v.docto_pv_id", "from doctos_pv_ligas l",
                                     "  join doctos_pv v on v.docto_pv_id=l.docto_pv_dest_id",
                                     "where l.docto_pv_fte_id=:ID", "union all",
                                     "select 2, v.tipo_docto, v.folio, v.docto_pv_id", "from doctos_pv_ligas l",
                                     "  join doctos_pv v on v.docto_pv_id=l.docto_pv_fte_id",
                                     "where l.docto_pv_dest_id=:ID"})});
    for (auto& c : consultasFiscales(m, "PV", "DOCTOS_PV")) d.push_back(std::move(c));
    d.push_back(consultaFormasCobro(m, "DOCTOS_PV"));
    return d;
}

}  // namespace

std::string nombrePV(const std::string& tipo, std::string& idIN) {
    static const std::map<std::string, std::string> kNombres = {
        {"V", "Venta de mostrador"}, {"D", "Devolución de mostrador"}, {"I", "Ingreso"},
        {"R", "Retiro"},             {"F", "Factura"},                 {"P", "Cobro CxC"},
        {"C", "Nota de crédito"},    {"p", "Recibo de pago"},          {"S", "Cobro de servicios"},
        {"O", "Órden de venta"},     {"v", "Venta retenida"},          {"T", "Cotización"}};
    // idIN is filled with the kind's inventory concept code as a side result.
    idIN = codigoIN(tipo);
    const auto it = kNombres.find(tipo);
    // An unknown kind is shown in brackets, so 'X' becomes '[X]'.
    return it == kNombres.end() ? "[" + tipo + "]" : it->second;
}

EnvioFamilia envioPV(TorbSQL& m) {
    EnvioFamilia f;
    f.idTabla = 1005;
    f.tablaMaestra = "DOCTOS_PV";
    f.llaveMaestra = "DOCTO_PV_ID";
    f.tituloEnvio = "Enviando: Punto de Venta";
    f.estatusEnvio = "Enviando Punto de Venta";
    f.consultaIdentidad = {"select tipo_docto, folio", "from doctos_pv", "where docto_pv_id=:id"};
    f.nombreTipo = [](const std::string& tipo) {
        std::string idIN;
        return nombrePV(tipo, idIN);
    };
    f.detalles = detallesPV(m);
    return f;
}

// ---- receiving ------------------------------------------------------------------------------

const TextosFamilia& FamiliaPV::textos() const {
    static const TextosFamilia t{"Recibiendo Punto de Venta", "Recibiendo: Punto de Venta", "pvE:"};
    return t;
}

std::vector<SubTablaRecibida> FamiliaPV::subtablas() const {
    return {{"COB", 2},    {"IMPTO", 0},  {"DET", 2},    {"SUB", 0},    {"TELEC", 0}, {"DISCR", 0},
            {"IMPDET", 0}, {"MOTCAN", 0}, {"REFER", 0},  {"LIBDEV", 0}, {"LIBORD", 0}, {"LIBPV", 0},
            {"LIGAS", 0},  {"LIGENTRE", 0}, {"XML", 0},  {"XMLSUST", 0}, {"FMC", 0}};
}

void FamiliaPV::prepara(RecepcionDocumentos&) {
    // Runs before documents arrive. It caches whether the optional tables exist, then resets and
    // reloads the preferences that aplicaPV and ligaCxC read.
    conImpuestosDet_ = m_.ExisteTabla("IMPUESTOS_DOCTOS_PV_DET");
    conMotivos_ = m_.ExisteTabla("MOTIVOS_CANCELACION");
    pref_ = {};
    for (const auto& [nombre, valor] : preferenciasEmpresa(m_)) {
        if (nombre == "INTEG_IN_PV") pref_.integIN = valor;
        else if (nombre == "INTEG_CC_PV") pref_.integCC = valor;
        else if (nombre == "METODO_COSTEO") pref_.metodoCosteo = valor;
        else if (long long v = 0; nombre == "CLIENTE_EVENTUAL_PV_ID" && esEntero(valor, v)) pref_.cteEventual = static_cast<int>(v);
    }
}

void FamiliaPV::identifica(RecepcionDocumentos&, DocumentoRecibido& d) {
    TablaMemoria& M = *d.maestro;
    // Receivables state left in m_ by the previous document is cleared before each new one.
    m_.mImpCC.clear();
    m_.listaCCIds.clear();
    d.tipo = textoCampo(M, "TIPO_DOCTO");
    // Kind and folio fall back to D_NOMBRE1 and D_NOMBRE2 when the master lacks them.
    if (d.tipo.empty()) d.tipo = textoCampo(M, "D_NOMBRE1");
    d.folio = textoCampo(M, "FOLIO");
    if (d.folio.empty()) d.folio = textoCampo(M, "D_NOMBRE2");
    d.canceladoEntrante = textoCampo(M, "ESTATUS") == "C";
    std::string idIN;
    d.nombre = nombrePV(d.tipo, idIN) + ": " + FolioVisible(d.folio);
    // The lookup by kind and folio also fills in whether the local copy is cancelled and when it
    // was created.
    d.idLocal = m_.ID_doctoPV(d.tipo, d.folio, d.canceladoLocal, d.creacionLocal);
}

// Deleting uses the full replacement, so the old copy goes together with what it produced.
bool FamiliaPV::elimina(RecepcionDocumentos& r, DocumentoRecibido& d) { return reemplazo(r, d, true); }

void FamiliaPV::antesDelMaestro(RecepcionDocumentos& r, DocumentoRecibido& d) {
    // Only for cambio 'E'. An incoming cancellation strips what the ticket produced; otherwise a
    // local copy without lines is switched to 'U' so it is written in full.
    if (d.cambio != "E") return;
    if (d.canceladoEntrante) quitaProducidos(r, d);
    else if (noTienePartidas(d.idLocal)) d.cambio = "U";
}

// What the ticket produced in inventory and receivables, and its links as a destination.
void FamiliaPV::quitaProducidos(RecepcionDocumentos& r, DocumentoRecibido& d) {
    // The && keeps an earlier failure and skips Eliminaciones once sinError is already false.
    m_.sinError = m_.sinError &&
                  Eliminaciones(m_).EliminaDocsLigasVentas(d.idLocal, "PV", d.folio, codigoIN(d.tipo), codigoCC(d.tipo));
    // Links as destination are removed only after the produced documents are gone, and only for a
    // real local id.
    if (!m_.sinError || d.idLocal <= 0) return;
    fb::Statement& q = r.sentencia({"delete from doctos_pv_ligas", "where docto_pv_dest_id = :id"});
    q.param("id").setInt(d.idLocal);
    q.exec();
}

void FamiliaPV::extrasEstatus(RecepcionDocumentos& r, DocumentoRecibido& d) {
    // Only status changes of invoices 'F' and credit notes 'C' fetch XML and MOTCAN, to store
    // fiscal folio use and cancellation reasons.
    if (d.cambio != "E" || (d.tipo != "F" && d.tipo != "C")) return;
    r.pideDetalle(d, "XML;MOTCAN");
    if (!m_.sinError) return;
    m_.sinError = DatosFiscales(m_, r.sucursal()).guarda_USOS_FOLIOS_FISCALES("PV", d.idLocal, r.tabla("XML"));
    guardaMotivos(r, d.idLocal);
}

void FamiliaPV::guardaMotivos(RecepcionDocumentos& r, int id) {
    if (!conMotivos_ || !r.conFilas("MOTCAN") || !m_.sinError) return;
    // The document's reasons are replaced, never added to.
    fb::Statement& q = r.sentencia({"delete from motivos_cancelacion", "where nom_tabla='DOCTOS_PV'", "  and docto_id=:id"});
    q.param("id").setInt(id);
    q.exec();
    r.aplicaDetalle("MOTCAN", 10059, "MOTIVOS_CANCELACION", "DOCTO_ID");
}

// Returns true when the ticket has no lines; an id with no ticket also gives true.
bool FamiliaPV::noTienePartidas(int id) {
    fb::Statement& q = m_.sentenciaAplicacion(uneLineas({"select first 1 docto_pv_id", "from doctos_pv_det", "where docto_pv_id=:id"}));
    q.param("id").setInt(id);
    return primerId(q) <= 0;
}

bool FamiliaPV::reemplaza(RecepcionDocumentos& r, DocumentoRecibido& d) {
    // Linked tickets missing here come first, before this one has written
    // anything their apply could wait on.
    pideLigadas(r);
    bool listo = false;
    // Payments 'P' and 'p' keep their master and lose only their payment rows.
    if (d.tipo == "P" || d.tipo == "p") {
        fb::Statement& q = r.sentencia({"delete from doctos_pv_cobros", "where docto_pv_id=:id"});
        q.param("id").setInt(d.idLocal);
        q.exec();
        listo = true;
    } else {
        // The full replacement is tried first. If it returns false, the partial one clears lines,
        // taxes and payments so the master can be updated; a ticket with a transfer fails both.
        listo = reemplazo(r, d, true) || reemplazo(r, d, false);
    }
    // A cancelled arrival also strips what the old copy produced.
    if (listo && d.canceladoEntrante) quitaProducidos(r, d);
    return listo;
}

bool FamiliaPV::conTraspaso(int id) {
    // With no local id or no DOCTOS_TR table, there is no transfer.
    if (id <= 0 || !m_.ExisteTabla("DOCTOS_TR")) return false;
    fb::Statement& q = m_.sentenciaAplicacion(
        uneLineas({"select docto_tr_id", "from doctos_tr", "where clave_sis = 'PV'", "  and docto_origen_id = :id"}));
    q.param("id").setInt(id);
    return primerId(q) > 0;
}

bool FamiliaPV::reemplazo(RecepcionDocumentos& r, DocumentoRecibido& d, bool completo) {
    const int id = d.idLocal;
    // A ticket that originated a transfer is never replaced, and the local copy stays as it is.
    if (conTraspaso(id)) {
        m_.Log("  <> El documento tiene un traslado, se ignora.");
        return false;
    }
    // Links are captured into LIGAS before any delete here can remove them.
    recuerdaLigas(r, id);
    // PuntoGuardado brackets the deletes: libera keeps them and deshaz undoes them after a
    // database error.
    PuntoGuardado punto(m_);
    try {
        auto borra = [&](const std::string& sql) {
            fb::Statement& q = m_.sentenciaAplicacion(sql);
            q.param("id").setInt(id);
            q.exec();
        };
        if (!completo) {
            // With id <= 0 there is no local copy, so nothing is deleted and the partial
            // replacement still succeeds.
            if (id > 0)
                for (const char* t : {"DELETE FROM doctos_pv_det WHERE docto_pv_id = :id",
                                      "DELETE FROM IMPUESTOS_DOCTOS_PV WHERE docto_pv_id = :id",
                                      "DELETE FROM DOCTOS_PV_COBROS WHERE docto_pv_id = :id"})
                    borra(t);
            punto.libera();
            return true;
        }
        const std::string in = codigoIN(d.tipo), cc = codigoCC(d.tipo);
        int destinoIN = 0, destinoCC = 0;
        // Destination ids are looked up only when the kind produces something. If several links
        // exist, the first IN and the first CC link win.
        if ((!in.empty() || !cc.empty()) && id > 0) {
            fb::Statement& q = r.sentencia({"select docto_dest_id, clave_sis_dest", "from doctos_entre_sis",
                                            "where clave_sis_fte = 'PV'", "  and docto_fte_id = :id"});
            q.param("id").setInt(id);
            for (q.exec(); !q.eof(); q.next()) {
                // The module key is trimmed before it is compared, so padded text still matches
                // 'IN' or 'CC'.
                const std::string modulo = recorta(q.field(1u).asString());
                if (modulo == "IN" && destinoIN == 0) destinoIN = q.field(0u).asInt();
                if (modulo == "CC" && destinoCC == 0) destinoCC = q.field(0u).asInt();
            }
            q.close();
        }
        Eliminaciones e(m_);
        bool sigue = true;
        // The order is the linked receivable, then the receivable found by concept and folio, then
        // the linked inventory document. The inventory document is looked up by concept and folio
        // only when the linked delete removed nothing, and any false result stops the remaining
        // steps.
        if (!cc.empty() && destinoCC > 0) sigue = e.EliminaCC(destinoCC, true, d.tipo == "V", true, "reemplaza");
        if (sigue && !cc.empty()) sigue = e.elimina_docto_cc_interno(cc, d.folio);
        if (sigue && !in.empty()) {
            int borrados = 0;
            if (destinoIN > 0) sigue = e.EliminaIN(destinoIN, "", borrados);
            if (sigue && borrados == 0) sigue = e.elimina_docto_in_interno(in, d.folio);
        }
        if (!sigue) return false;
        // Lines are deleted before the master.
        borra(uneLineas({"DELETE FROM doctos_pv_det", "WHERE docto_pv_id = :id"}));
        borra(uneLineas({"DELETE FROM doctos_pv", "WHERE docto_pv_id = :id"}));
        punto.libera();
        return true;
    } catch (const fb::Error& e) {
        punto.deshaz();
        // Only foreign-key failures are logged and swallowed; every other database error is
        // rethrown after the undo.
        if (!e.tiene(fb::codigo::kLlaveForanea)) throw;
        m_.Log("  <> El documento [" + d.nombre + "] no se reemplaza porque tiene referencias a otros datos en PdV." +
               kCrLf + " <> Se ignoran los cambios");
        return false;
    }
}

// The local ticket's links join the received ones, so that links removed
// with the old copy come back even when the sender did not send them.
void FamiliaPV::recuerdaLigas(RecepcionDocumentos& r, int id) {
    TRTabla* ligas = r.tabla("LIGAS");
    // Without a LIGAS set or a local id, there is nothing to recall.
    if (!ligas || id <= 0) return;
    if (!ligas->activa()) {
        // Rows below are filled by position, so the first three columns must be TIPO, TIPO_DOCTO
        // and FOLIO. Both this layout and the sent LIGAS query give that order.
        if (ligas->numCampos() == 0) {
            ligas->agregaCampo("TIPO", tipo::kEntero);
            ligas->agregaCampo("TIPO_DOCTO", tipo::kTexto, 3);
            ligas->agregaCampo("FOLIO", tipo::kTexto, 9);
        }
        ligas->abre();
    }
    fb::Statement& q = r.sentencia({"select 1 tipo, v.tipo_docto, v.folio", "from doctos_pv_ligas l",
                                    "  join doctos_pv v on v.docto_pv_id=l.docto_pv_dest_id", "where l.docto_pv_fte_id=:id",
                                    "union all", "select 2, v.tipo_docto, v.folio", "from doctos_pv_ligas l",
                                    "  join doctos_pv v on v.docto_pv_id=l.docto_pv_fte_id",
                                    "where l.docto_pv_dest_id=:id"});
    q.param("id").setInt(id);
    for (q.exec(); !q.eof(); q.next()) {
        const std::vector<std::string> valores{q.field(0u).asString(), recorta(q.field(1u).asString()),
                                               recorta(q.field(2u).asString())};
        // A link already received with the same direction, kind and folio is not added twice.
        if (ligas->localiza({"TIPO", "TIPO_DOCTO", "FOLIO"}, valores)) continue;
        ligas->agrega();
        for (std::size_t i = 0; i < valores.size(); ++i) ligas->campo(i).setTexto(valores[i]);
        ligas->graba();
    }
    q.close();
}

void FamiliaPV::guardaDetalle(RecepcionDocumentos& r, DocumentoRecibido& d) {
    // Nothing is written without a connection.
    if (!m_.fConectado) return;
    // The master is written first. Its local id goes into fLocalDocID, which guardaTablas uses for
    // the cancellation reasons.
    d.idLocal = r.aplicaMaestro(d, d.idLocal);
    m_.fLocalDocID = d.idLocal;
    topaCobro(r, d);
    guardaTablas(r, d);
    const int id = d.idLocal;
    if (m_.sinError) {
        DatosFiscales fiscales(m_, r.sucursal());
        m_.sinError = fiscales.guarda_USOS_FOLIOS_FISCALES("PV", id, r.tabla("XML")) &&
                      fiscales.guardaXMLSustituto("DOCTOS_PV", id, r.tabla("XMLSUST"));
    }
    if (m_.sinError && r.conFilas("FMC")) m_.sinError = GuardaFormasCobroDoctos(m_, r.sucursal(), *r.tabla("FMC"), "DOCTOS_PV", id);
    // Links and applying are skipped for a cancelled arrival.
    if (m_.sinError && !d.canceladoEntrante) ligasYAplicacion(r, d);
    if (d.canceladoEntrante && (d.tipo == "F" || d.tipo == "C")) m_.Log("  -> Estatus: cancelada.");
}

// A single payment above the ticket's total is stored at the total
// (service payments keep what they carried).
void FamiliaPV::topaCobro(RecepcionDocumentos& r, const DocumentoRecibido& d) {
    TRTabla* cob = r.tabla("COB");
    // Acts only on exactly one payment row that has IMPORTE; service payments ('S') are left as
    // they came.
    if (d.tipo == "S" || !cob || !cob->activa() || cob->numFilas() != 1 || cob->indiceCampo("IMPORTE") < 0) return;
    double total = 0;
    for (const char* c : {"IMPORTE_NETO", "TOTAL_IMPUESTOS", "IMPORTE_DONATIVO", "TOTAL_FPGC"})
        if (const int i = d.maestro->indiceCampo(c); i >= 0 && !d.maestro->campo(static_cast<std::size_t>(i)).isNull())
            total += d.maestro->campo(static_cast<std::size_t>(i)).asDouble();
    cob->primero();
    if (total < cob->campo("IMPORTE").asDouble()) {
        cob->edita();
        cob->campo("IMPORTE").setDouble(total);
        cob->graba();
    }
}

void FamiliaPV::guardaTablas(RecepcionDocumentos& r, DocumentoRecibido&) {
    r.aplicaDetalle("COB", 10051, "DOCTOS_PV_COBROS", "DOCTO_PV_ID");
    r.aplicaDetalle("IMPTO", 10052, "IMPUESTOS_DOCTOS_PV", "DOCTO_PV_ID");
    // Line-level sets are applied only when lines arrived, with DET passed as their parent set.
    if (r.conFilas("DET")) {
        r.aplicaDetalle("DET", 10053, "DOCTOS_PV_DET", "DOCTO_PV_ID");
        r.aplicaDetalle("SUB", 10054, "SUB_MOVTOS_PV", "DOCTO_PV_DET_ID", "DET");
        r.aplicaDetalle("TELEC", 10055, "DOCTOS_PV_DET_TRAN_ELECT", "DOCTO_PV_DET_ID", "DET");
        r.aplicaDetalle("DISCR", 10056, "DESGLOSE_EN_DISCRETOS_PV", "DOCTO_PV_DET_ID", "DET");
        // Per-line taxes also need their table here and ticket-level taxes in the arrival.
        if (conImpuestosDet_ && r.conFilas("IMPTO"))
            r.aplicaDetalle("IMPDET", 10057, "IMPUESTOS_DOCTOS_PV_DET", "DOCTO_PV_DET_ID", "DET");
    }
    guardaMotivos(r, m_.fLocalDocID);
    // REFER rows hang from payments, so COB is their parent set.
    r.aplicaDetalle("REFER", 10058, "DOCTOS_PV_COBROS_REFER", "DOCTO_PV_COBRO_ID", "COB");
    r.aplicaDetalle("LIBDEV", 10548, "LIBRES_DEV_VTA_PV", "DOCTO_PV_ID");
    r.aplicaDetalle("LIBORD", 10549, "LIBRES_ORDVTA_PV", "DOCTO_PV_ID");
    r.aplicaDetalle("LIBPV", 10550, "LIBRES_VTA_PV", "DOCTO_PV_ID");
}

void FamiliaPV::ligasYAplicacion(RecepcionDocumentos& r, DocumentoRecibido& d) {
    if (!r.conFilas("LIGAS")) {
        // Invoices and credit notes must arrive with links; without them the document fails with
        // sinError false.
        if (d.tipo == "F" || d.tipo == "C") {
            m_.ErrorLog(std::string("  <> El documento no tiene ligas a ") +
                        (d.tipo == "F" ? "ventas de mostrador." : "devoluciones."));
            m_.sinError = false;
            return;
        }
    } else {
        // restauraLigas runs only when LIGAS has rows, because it first deletes every existing
        // link of the ticket.
        restauraLigas(r, d.idLocal);
    }
    // Applying, and the CxC payment link, happen only for cambio 'U'.
    if (!m_.sinError || d.cambio != "U") return;
    if (d.tipo == "P") LigasModulos(m_).LigaPVVE_CC(d.idLocal, d.folio, "PV");
    // Withdrawals 'R', income 'I' and kind 'o' are not applied. ligaCxC still runs for them but
    // returns at once, since they map to no receivables code.
    const bool necesitaAplicar = d.tipo != "R" && d.tipo != "I" && d.tipo != "o";
    if (necesitaAplicar) aplicaPV(r, d);
    ligaCxC(r, d);
}

// The sender's id of the linked ticket of the current LIGAS row (0: none).
std::int64_t FamiliaPV::idRemotoLigado(TablaMemoria& ligas) {
    const int col = ligas.indiceCampo("DOCTO_PV_ID");
    // A missing column or a null value gives 0.
    return col < 0 || ligas.campo(static_cast<std::size_t>(col)).isNull() ? 0 : ligas.campo(static_cast<std::size_t>(col)).asInt64();
}

void FamiliaPV::pideLigadas(RecepcionDocumentos& r) {
    TRTabla* ligas = r.tabla("LIGAS");
    if (!ligas || !r.conFilas("LIGAS")) return;
    // Stops as soon as the connection drops or an error is flagged.
    for (std::size_t fila = 0; fila < ligas->numFilas() && m_.fConectado && m_.sinError; ++fila) {
        ligas->irA(fila);
        const std::string tipo = textoCampo(*ligas, "TIPO_DOCTO"), folio = textoCampo(*ligas, "FOLIO");
        bool cancelado = false;
        double creado = 0;
        // Only tickets with no local copy are requested, by the sender's id and a readable name.
        if (m_.ID_doctoPV(tipo, folio, cancelado, creado) > 0) continue;
        std::string idIN;
        r.solicitaDocumento(idRemotoLigado(*ligas), nombrePV(tipo, idIN) + ": " + FolioVisible(folio));
    }
}

void FamiliaPV::restauraLigas(RecepcionDocumentos& r, int id) {
    TRTabla* ligas = r.tabla("LIGAS");
    m_.Log("  #Doc Ligados: " + std::to_string(ligas->numFilas()));
    // All links of the ticket, in both directions, are cleared and then rebuilt from LIGAS.
    fb::Statement& borra = r.sentencia({"DELETE FROM doctos_pv_ligas", "WHERE docto_pv_fte_id = :id",
                                        "  or docto_pv_dest_id = :id"});
    borra.param("id").setInt(id);
    borra.exec();
    for (std::size_t fila = 0; fila < ligas->numFilas() && m_.fConectado && m_.sinError; ++fila) {
        ligas->irA(fila);
        const std::string tipoLiga = textoCampo(*ligas, "TIPO"), tipo = textoCampo(*ligas, "TIPO_DOCTO"),
                          folio = textoCampo(*ligas, "FOLIO");
        const std::int64_t remoto = idRemotoLigado(*ligas);
        std::string idIN;
        const std::string nombre = nombrePV(tipo, idIN);
        m_.Log("  + [" + nombre + " " + FolioVisible(folio) + "]");
        bool cancelado = false;
        double creado = 0;
        int otro = m_.ID_doctoPV(tipo, folio, cancelado, creado);
        // A missing linked ticket is requested, then looked up again if the request succeeded; if
        // it is still missing, that link is dropped.
        if (otro < 1 && r.solicitaDocumento(remoto, nombre + ": " + FolioVisible(folio)))
            otro = m_.ID_doctoPV(tipo, folio, cancelado, creado);
        if (otro < 1) continue;
        // TIPO '1' makes this ticket the source. For example, local ticket 50 with a TIPO 1 row
        // pointing at local 70 stores source 50 and destination 70, while TIPO 2 stores 70 and 50.
        const int fuente = tipoLiga == "1" ? id : otro, destino = tipoLiga == "1" ? otro : id;
        fb::Statement& existe = r.sentencia({"select docto_pv_liga_id", "FROM doctos_pv_ligas",
                                             "WHERE docto_pv_fte_id = :id1", "  and docto_pv_dest_id = :id2"});
        existe.param("id1").setInt(fuente);
        existe.param("id2").setInt(destino);
        // A pair that is already stored is skipped.
        if (primerId(existe) > 0) continue;
        fb::Statement& inserta = r.sentencia({"INSERT INTO doctos_pv_ligas", "(docto_pv_liga_id, docto_pv_fte_id, docto_pv_dest_id)",
                                              "VALUES (-1, :docto_pv_fte_id, :docto_pv_dest_id)"});
        inserta.param("docto_pv_fte_id").setInt(fuente);
        inserta.param("docto_pv_dest_id").setInt(destino);
        inserta.exec();
    }
}

void FamiliaPV::aplicaPV(RecepcionDocumentos& r, DocumentoRecibido& d) {
    // Only the first character picks the procedure. 'V' and 'D' have their own; every other kind
    // goes to ORB_APLICA_DOCTO_PV, with the kind passed along.
    const std::string tp = d.tipo.substr(0, 1);
    fb::Statement* q = nullptr;
    if (tp == "D" || tp == "V") {
        q = &r.sentencia({tp == "D" ? "execute procedure aplica_devvta_pv :id, :in, :ct, :cc, :cs"
                                    : "execute procedure aplica_vta_pv :id, :in, :ct, :cc, :cs"});
        q->param("id").setInt(d.idLocal);
        q->param("in").setString(pref_.integIN);
        q->param("ct").setString(pref_.metodoCosteo);
        q->param("cc").setString(pref_.integCC);
        q->param("cs").setInt(pref_.cteEventual);
    } else {
        q = &r.sentencia({"EXECUTE PROCEDURE ORB_APLICA_DOCTO_PV :id, :integ_cc, :integ_in, :cteevent, :met_costo, :tipo_doc"});
        q->param("id").setInt(d.idLocal);
        // The generic procedure gets integCC reduced to 'S' or 'N', while the sale and return
        // procedures get it as stored.
        q->param("integ_cc").setString(pref_.integCC == "S" ? "S" : "N");
        q->param("integ_in").setString(pref_.integIN);
        q->param("cteevent").setInt(pref_.cteEventual);
        q->param("met_costo").setString(pref_.metodoCosteo);
        q->param("tipo_doc").setString(tp);
    }
    const std::string cliente = textoCampo(*d.maestro, "CLIENTE_ID_1");
    // The statement runs through aplicaEnHilo with these millisecond timings. Failures are only
    // logged, and a customer-balance lock is reported with the customer key from CLIENTE_ID_1.
    r.aplicaEnHilo("    Aplicando el documento de PV - ", {std::chrono::milliseconds(15), {{std::chrono::milliseconds(100), std::chrono::milliseconds(35)}}},
                   [q] { q->exec(); },
                   [&](const std::exception& e) {
                       if (esBloqueoDeSaldo(e))
                           m_.Log("  <> No fue posible actualizar el saldo del cliente [" + cliente +
                                  "] porque otro usuario tiene bloqueado el registro.");
                       else
                           m_.Log("  <> " + TraduceError(e.what()));
                   });
}

// The receivable the ERP produced for the ticket, linked back to it.
void FamiliaPV::ligaCxC(RecepcionDocumentos& r, DocumentoRecibido& d) {
    const std::string cc = codigoCC(d.tipo);
    // Runs only for kinds with a receivables code, with receivables integration 'S' and no earlier
    // error.
    if (cc.empty() || pref_.integCC != "S" || !m_.sinError) return;
    fb::Statement& concepto = r.sentencia({"SELECT concepto_cc_id", "FROM conceptos_cc", "WHERE id_interno = :id"});
    concepto.param("id").setString(cc);
    // The concept comes from the kind's internal code, and the receivable is found by that concept
    // and the ticket's folio.
    const int idConcepto = primerId(concepto);
    fb::Statement& docto = r.sentencia({"select docto_cc_id", "from doctos_cc d", "where concepto_cc_id=:cc", "  and folio=:f"});
    docto.param("cc").setInt(idConcepto);
    docto.param("f").setString(d.folio);
    const int receivable = primerId(docto);
    // If no receivable is found, there is nothing to link.
    if (receivable <= 0) return;
    // Sales are linked as 'C' and other kinds as 'R'.
    LigasModulos(m_).Guarda_DOCTOS_ENTRE_SIS(receivable, d.idLocal, "CC", "PV", d.tipo == "V" ? "C" : "R");
    // Only sales get ReInsertaImpDocCC on their receivable.
    if (d.tipo == "V") Eliminaciones(m_).ReInsertaImpDocCC(receivable, true);
}

}  // namespace vx
