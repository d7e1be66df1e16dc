/*
 * Describes sales documents for sending and rebuilds received ones here. The sending side pairs
 * each sub-table name with a query on `:ID`, and includes optional tables only when this database
 * has them. On receipt, `FamiliaVE` finds the local copy by kind and folio and protects a fiscally
 * stamped copy. Inside a savepoint it removes the old copy, or only its lines, together with the
 * inventory and receivables documents it produced. It then writes the master, details, motives,
 * fiscal data, payment forms and links, and may run the apply procedure. The flags set in
 * `identifica` and `antesDelMaestro` are read by the later steps, so they describe only the
 * document identified last.
 */
#include "engine/documentos/Ventas.h"

#include <map>

#include "core/Texto.h"
#include "db/Util.h"
#include "db/fb/Error.h"
#include "engine/TorbSQL.h"
#include "engine/documentos/Consultas.h"
#include "engine/documentos/DatosFiscales.h"
#include "engine/documentos/Eliminaciones.h"
#include "engine/documentos/FormasCobro.h"
#include "engine/documentos/IdentidadDocumentos.h"
#include "engine/documentos/LigasModulos.h"
#include "engine/documentos/PuntoGuardado.h"
#include "engine/documentos/RecepcionDocumentos.h"
#include "link/RComps.h"

namespace vx {
namespace {

// ---- what is sent -----------------------------------------------------------------------------

const std::string kDelDocumento = "WHERE %%.DOCTO_VE_ID=:ID";
// Filter for tables keyed by line id: every line of the document is reached through
// `doctos_ve_det`.
const std::string kDeLasLineas = "WHERE %%.DOCTO_VE_DET_ID in (select docto_ve_det_id from doctos_ve_det where docto_ve_id=:ID)";

// The free-field tables of each kind: sub-table name, ERP table, detail id.
struct TablaLibre {
    const char* nombre;
    // Detail id passed to `aplicaDetalle` on receipt; four kinds share 10149.
    const char* tabla;
    int id;
};
// Read by both sending (`detallesVE`) and receiving (`subtablas`, `guardaTablas`), so both sides
// use the same names.
constexpr TablaLibre kLibres[] = {{"LIBFAQ", "LIBRES_FAC_VE", 10147},    {"LIBCOT", "LIBRES_COT_VE", 10148},
                                  {"LIBDEVFAC", "LIBRES_DEVFAC_VE", 10149}, {"LIBPEDV", "LIBRES_PED_VE", 10149},
                                  {"LIBREM", "LIBRES_REM_VE", 10149},       {"LIBDEVREM", "LIBRES_DEVREM_VE", 10149}};

// Builds the ordered list of named queries sent with each sales document, each binding `:ID` to
// the document's id.
std::vector<ConsultaDetalle> detallesVE(TorbSQL& m) {
    std::vector<ConsultaDetalle> d;
    auto generica = [&](const std::string& nombre, const std::string& tabla, const std::string& where,
                        const std::string& omitida, const std::string& campo) {
        // A table this database lacks is simply not sent, so the receiver finds that sub-table
        // empty.
        if (m.ExisteTabla(tabla)) d.push_back({nombre, m.getSQLdirecto(tabla, where, omitida, campo)});
    };
    generica("IMP", "IMPUESTOS_DOCTOS_VE", kDelDocumento, "DOCTOS_VE", "DOCTO_VE_ID");
    generica("VENC", "VENCIMIENTOS_CARGOS_VE", kDelDocumento, "DOCTOS_VE", "DOCTO_VE_ID");
    generica("DET", "DOCTOS_VE_DET", kDelDocumento, "DOCTOS_VE", "DOCTO_VE_ID");
    // Serial breakdown with the article's name and the serial key in the `art_discreto_id_1/_2`
    // columns instead of local ids.
    d.push_back({"DISC", uneLineas({"SELECT p.desglose_discreto_ve_id, p.docto_ve_det_id, a.nombre art_discreto_id_1,",
                                    "  d.clave art_discreto_id_2, p.unidades", "FROM desglose_en_discretos_ve p",
                                    "  join doctos_ve_det l on l.docto_ve_det_id=p.docto_ve_det_id",
                                    "  join articulos_discretos d on d.art_discreto_id=p.art_discreto_id",
                                    "  join articulos a on a.articulo_id=d.articulo_id", "WHERE l.docto_ve_id=:ID"})});
    // Left joins keep customs rows that have no serial article; those come with null name and key.
    d.push_back({"PDMTS", uneLineas({"select p.desglose_pedimento_ve_id, p.docto_ve_det_id, e.clave pedimento_id_1,",
                                     "  a.nombre art_discreto_id_1, d.clave art_discreto_id_2, p.unidades",
                                     "from desglose_en_pedimentos_ve p",
                                     "  join doctos_ve_det l on l.docto_ve_det_id=p.docto_ve_det_id",
                                     "  join pedimentos e on e.pedimento_id=p.pedimento_id",
                                     "  left join articulos_discretos d on d.art_discreto_id=p.art_discreto_id",
                                     "  left join articulos a on a.articulo_id=d.articulo_id", "where l.docto_ve_id=:ID"})});
    generica("IMPDET", "IMPUESTOS_DOCTOS_VE_DET", kDeLasLineas, "DOCTOS_VE_DET", "DOCTO_VE_DET_ID");
    d.push_back({"SUB", uneLineas({"SELECT s.docto_ve_det_id, s.sub_movto_ve_id", "FROM sub_movtos_ve s",
                                   "  join doctos_ve_det d on d.docto_ve_det_id=s.docto_ve_det_id",
                                   "WHERE d.docto_ve_id=:ID"})});
    // Cancellation reasons are shared by several tables, so the rows are narrowed to `DOCTOS_VE`.
    generica("MOTCAN", "MOTIVOS_CANCELACION", "WHERE %%.NOM_TABLA='DOCTOS_VE' and %%.DOCTO_ID=:ID", "", "");
    // Free-field tables are sent whole, one query per table present here.
    for (const auto& l : kLibres)
        if (m.ExisteTabla(l.tabla)) d.push_back({l.nombre, std::string("SELECT * FROM ") + l.tabla + " WHERE DOCTO_VE_ID=:ID"});
    // Type 1: this document is the link's source; type 2: its destination. The other document
    // travels as kind and folio, never as id.
    d.push_back({"LIGAS", uneLineas({"select 1 tipo, v.tipo_docto, v.folio", "from doctos_ve_ligas l",
                                     "  join doctos_ve v on v.docto_ve_id=l.docto_ve_dest_id",
                                     "where l.docto_ve_fte_id=:ID", "union all", "select 2, v.tipo_docto, v.folio",
                                     "from doctos_ve_ligas l", "  join doctos_ve v on v.docto_ve_id=l.docto_ve_fte_id",
                                     "where l.docto_ve_dest_id=:ID"})});
    // Each row: kind of link, this line's position, the other document and
    // its line's position, this line's id.
    d.push_back({"LIGASD", uneLineas({"select 1 as tipo, df.posicion, md.tipo_docto, md.folio, dd.posicion posicion_otra,",
                                      "  df.docto_ve_det_id", "from doctos_ve_ligas_det ld",
                                      "  join doctos_ve_det df on df.docto_ve_det_id=ld.docto_ve_det_fte_id",
                                      "  join doctos_ve_det dd on dd.docto_ve_det_id=ld.docto_ve_det_dest_id",
                                      "  join doctos_ve md on md.docto_ve_id=dd.docto_ve_id", "where df.docto_ve_id=:ID",
                                      "union all",
                                      "select 2, dd.posicion, md.tipo_docto, md.folio, df.posicion, dd.docto_ve_det_id",
                                      "from doctos_ve_ligas_det ld",
                                      "  join doctos_ve_det df on df.docto_ve_det_id=ld.docto_ve_det_fte_id",
                                      "  join doctos_ve_det dd on dd.docto_ve_det_id=ld.docto_ve_det_dest_id",
                                      "  join doctos_ve md on md.docto_ve_id=df.docto_ve_id", "where dd.docto_ve_id=:ID"})});
    // The point-of-sale tickets (orders) this document was made from.
    d.push_back({"LIGENTRE", uneLineas({"select 'PV' sistema, p.tipo_docto, p.folio, s.tipo_docto ligatipo",
                                        "from doctos_entre_sis s", "  join doctos_pv p on p.docto_pv_id=s.docto_fte_id",
                                        "where s.clave_sis_fte='PV'", "  and s.clave_sis_dest='VE'",
                                        "  and s.docto_dest_id=:ID"})});
    // Fiscal and payment-form queries come last, after all the sales-specific ones.
    for (auto& c : consultasFiscales(m, "VE", "DOCTOS_VE")) d.push_back(std::move(c));
    d.push_back(consultaFormasCobro(m, "DOCTOS_VE"));
    return d;
}

// Reads a column as a positive 32-bit int; 0 means missing. For example " 42 " gives 42, while
// "-3", "abc", null, a column past the end or "3000000000" all give 0.
int entero(TablaMemoria& t, std::size_t columna) {
    long long v = 0;
    if (columna >= t.numCampos() || t.campo(columna).isNull() || !esEntero(recorta(t.campo(columna).asString()), v) ||
        v <= 0 || v > 0x7fffffff)
        return 0;
    return static_cast<int>(v);
}

// Trimmed text of a column; empty for a missing column or a null.
std::string texto(TablaMemoria& t, std::size_t columna) {
    return columna < t.numCampos() && !t.campo(columna).isNull() ? recorta(t.campo(columna).asString()) : std::string();
}

}  // namespace

// The lookup is case-sensitive: "R" is a delivery note and "r" its return. "D" returns inventory
// code "v", which differs from the invoice's "V". An unknown kind such as "X" yields "[X]" with
// both codes cleared.
std::string nombreVE(const std::string& tipo, std::string& idIN, std::string& idCC) {
    struct Clase {
        const char* nombre;
        const char* in;
        const char* cc;
    };
    static const std::map<std::string, Clase> kClases = {
        {"F", {"Factura", "V", "F"}},          {"D", {"Devolución", "v", "D"}},
        {"R", {"Remisión", "R", ""}},          {"r", {"Devolución de remisión", "r", ""}},
        {"C", {"Cotización", "", ""}},         {"P", {"Pedido", "", ""}}};
    const auto it = kClases.find(tipo);
    if (it == kClases.end()) {
        idIN.clear();
        idCC.clear();
        return "[" + tipo + "]";
    }
    idIN = it->second.in;
    idCC = it->second.cc;
    return it->second.nombre;
}

// Assembles the sending description; `nombreTipo` keeps only the display name and drops the
// concept codes.
EnvioFamilia envioVE(TorbSQL& m) {
    EnvioFamilia f;
    f.idTabla = kIdVentas;
    f.tablaMaestra = "DOCTOS_VE";
    f.llaveMaestra = "DOCTO_VE_ID";
    f.tituloEnvio = "Enviando: Ventas";
    f.estatusEnvio = "Enviando Ventas";
    // Kind and folio identify a sales document across branches, since local ids differ.
    f.consultaIdentidad = {"select tipo_docto, folio", "from doctos_ve", "where docto_ve_id=:id"};
    f.nombreTipo = [](const std::string& tipo) {
        std::string in, cc;
        return nombreVE(tipo, in, cc);
    };
    f.detalles = detallesVE(m);
    return f;
}

// ---- receiving ------------------------------------------------------------------------------

const TextosFamilia& FamiliaVE::textos() const {
    // Built once and shared by every call.
    static const TextosFamilia t{"Recibiendo ventas", "Recibiendo: Ventas", "<> veE:"};
    return t;
}

// Free-field names are appended from `kLibres`, matching what `detallesVE` sends.
std::vector<SubTablaRecibida> FamiliaVE::subtablas() const {
    std::vector<SubTablaRecibida> s{{"IMP", 0},    {"VENC", 0},  {"DET", 2},   {"DISC", 0},     {"PDMTS", 0},
                                    {"IMPDET", 0}, {"SUB", 0},   {"MOTCAN", 0}, {"LIGAS", 0},   {"LIGASD", 0},
                                    {"LIGENTRE", 0}, {"XML", 0}, {"XMLSUST", 0}, {"FMC", 0}};
    for (const auto& l : kLibres) s.push_back({l.nombre, 0});
    return s;
}

// Checked once per reception; `guardaMotivos` does nothing without this table.
void FamiliaVE::prepara(RecepcionDocumentos&) { conMotivos_ = m_.ExisteTabla("MOTIVOS_CANCELACION"); }

// Resets the per-document state and looks up the local copy by kind and folio.
// `D_NOMBRE1`/`D_NOMBRE2` stand in when `TIPO_DOCTO` or `FOLIO` are empty.
void FamiliaVE::identifica(RecepcionDocumentos&, DocumentoRecibido& d) {
    TablaMemoria& M = *d.maestro;
    // `reinsertaCreditos` does nothing while this stays empty; clearing it here keeps a previous
    // document's contents from carrying over.
    m_.mImpCC.clear();
    soloPartidas_ = false;
    d.tipo = textoCampo(M, "TIPO_DOCTO");
    if (d.tipo.empty()) d.tipo = textoCampo(M, "D_NOMBRE1");
    d.folio = textoCampo(M, "FOLIO");
    if (d.folio.empty()) d.folio = textoCampo(M, "D_NOMBRE2");
    d.canceladoEntrante = textoCampo(M, "ESTATUS") == "C";
    std::string in, cc;
    d.nombre = nombreVE(d.tipo, in, cc) + ": " + FolioVisible(d.folio);
    const CopiaLocal c = IdentidadDocumentos(m_).ve(d.tipo, d.folio);
    d.idLocal = c.id;
    d.canceladoLocal = c.cancelado;
    d.creacionLocal = c.creacion;
    // Read by `protegeTimbrado` in `elimina` and `antesDelMaestro`.
    timbradoLocal_ = c.timbrado;
    // Read by `reemplaza` to tell a brand-new document from a replacement.
    existiaLocal_ = c.existe();
}

bool FamiliaVE::protegeTimbrado(DocumentoRecibido& d, const char* accion) {
    // Returns true, and marks the document omitted, only when the local copy is stamped.
    if (!timbradoLocal_) return false;
    // The peer is told too: its change stays there and never arrives here.
    m_.ErrorLog("  <> El documento [" + d.nombre + "] está timbrado, " + accion);
    d.omitido = true;
    return true;
}

// Without a local copy there is nothing to delete, which counts as success. Otherwise a full
// replacement removes the produced documents, the lines and the master.
bool FamiliaVE::elimina(RecepcionDocumentos& r, DocumentoRecibido& d) {
    if (d.idLocal <= 0) return true;
    if (protegeTimbrado(d, "no se puede eliminar.")) return false;
    return reemplazo(r, d, true);
}

void FamiliaVE::antesDelMaestro(RecepcionDocumentos& r, DocumentoRecibido& d) {
    // An `E` for a document absent here is handled as a `U`.
    if (d.cambio == "E" && d.idLocal <= 0) d.cambio = "U";
    // `X` is handled as `U`; only the lines are replaced, and only when a local copy exists. A new
    // document is written whole.
    if (d.cambio == "X") {
        d.cambio = "U";
        soloPartidas_ = d.idLocal > 0;
    }
    const bool certificadoEntrante = textoCampo(*d.maestro, "CFDI_CERTIFICADO") == "S";
    // A stamped local copy is left untouched unless the incoming version is cancelled or
    // certified.
    if (!d.canceladoEntrante && !certificadoEntrante && protegeTimbrado(d, "se ignoran los cambios.")) return;
    if (d.cambio == "E" && d.canceladoEntrante) quitaLigasVentas(r, d);
}

// What the document produced in inventory and receivables, gone with its
// cancellation; credits applied to it in receivables keep the local copy.
void FamiliaVE::quitaLigasVentas(RecepcionDocumentos&, DocumentoRecibido& d) {
    // With no local copy there is nothing produced to remove. A failed removal marks the document
    // omitted.
    if (d.idLocal <= 0) return;
    std::string in, cc;
    nombreVE(d.tipo, in, cc);
    if (!Eliminaciones(m_).EliminaDocsLigasVentas(d.idLocal, "VE", d.folio, in, cc)) d.omitido = true;
}

// Status-only changes still bring the replacement XML and the reasons, stored against the local
// id.
void FamiliaVE::extrasEstatus(RecepcionDocumentos& r, DocumentoRecibido& d) {
    r.pideDetalle(d, "XMLSUST;MOTCAN");
    guardaMotivos(r, d.idLocal);
    guardaFiscales(r, d.idLocal);
}

void FamiliaVE::guardaMotivos(RecepcionDocumentos& r, int id) {
    // Skipped when the table is absent, no reasons arrived, or an earlier step failed.
    if (!conMotivos_ || !r.conFilas("MOTCAN") || !m_.sinError) return;
    // The document's reasons are replaced, never added to.
    fb::Statement& q = r.sentencia({"delete from motivos_cancelacion", "where nom_tabla='DOCTOS_VE'", "  and docto_id=:id"});
    q.param("id").setInt(id);
    q.exec();
    r.aplicaDetalle("MOTCAN", 10147, "MOTIVOS_CANCELACION", "DOCTO_ID");
}

void FamiliaVE::guardaFiscales(RecepcionDocumentos& r, int id) {
    // The substitute XML is stored only if the fiscal folios succeed (`&&` short-circuits); the
    // result becomes `sinError`.
    if (!m_.sinError) return;
    DatosFiscales fiscales(m_, r.sucursal());
    m_.sinError = fiscales.guarda_USOS_FOLIOS_FISCALES("VE", id, r.tabla("XML")) &&
                  fiscales.guardaXMLSustituto("DOCTOS_VE", id, r.tabla("XMLSUST"));
}

bool FamiliaVE::reemplaza(RecepcionDocumentos& r, DocumentoRecibido& d) {
    // A document new here has only the master row just written: deleting it
    // would queue its deletion for the other branches.
    if (!existiaLocal_) return true;
    // For an `X` only the lines are deleted; the master and the produced documents stay.
    if (!reemplazo(r, d, !soloPartidas_)) return false;
    if (d.canceladoEntrante) quitaLigasVentas(r, d);
    // False when `quitaLigasVentas` marked the document omitted.
    return !d.omitido;
}

// Runs inside a savepoint, so a refused removal leaves nothing half-deleted. It returns true when
// there is no local copy.
bool FamiliaVE::reemplazo(RecepcionDocumentos& r, DocumentoRecibido& d, bool completo) {
    const int id = d.idLocal;
    if (id <= 0) return true;
    PuntoGuardado punto(m_);
    auto borra = [&](const std::vector<std::string>& sql) {
        fb::Statement& q = r.sentencia(sql);
        q.param("id").setInt(id);
        q.exec();
    };
    try {
        // Produced documents go first; if they cannot be removed, the savepoint is undone and the
        // document skipped.
        if (completo && !quitaProducidos(r, d)) {
            punto.deshaz();
            m_.Log(" <> Se ignoran los cambios");
            d.omitido = true;
            return false;
        }
        // The lines always go; the master row only when `completo`.
        borra({"DELETE FROM doctos_ve_det", "WHERE docto_ve_id = :id"});
        if (completo) borra({"DELETE FROM doctos_ve", "WHERE docto_ve_id = :id"});
        punto.libera();
        return true;
    } catch (const fb::Error& e) {
        punto.deshaz();
        // Any other database error is rethrown after the rollback; only a foreign-key conflict is
        // turned into a skipped document.
        if (!e.tiene(fb::codigo::kLlaveForanea)) throw;
        m_.Log(" <> No se reemplaza porque tiene referencias a otros datos en Ventas\r\n <> Se ignoran los cambios");
        d.omitido = true;
        return false;
    }
}

// The inventory document, then the receivables document the local copy
// produced (its credits kept for invoices and delivery notes).
bool FamiliaVE::quitaProducidos(RecepcionDocumentos& r, DocumentoRecibido& d) {
    // Quotations, orders and unknown kinds produce nothing, so they return true at once. For "D",
    // `in` is "v" and `cc` is "D".
    std::string in, cc;
    nombreVE(d.tipo, in, cc);
    if (in.empty() && cc.empty()) return true;
    int destinoIN = 0, destinoCC = 0;
    fb::Statement& q = r.sentencia({"select docto_dest_id, clave_sis_dest", "from doctos_entre_sis",
                                    "where clave_sis_fte = 'VE'", "  and docto_fte_id = :id"});
    q.param("id").setInt(d.idLocal);
    // Only the first linked inventory and the first linked receivables document are taken.
    for (q.exec(); !q.eof(); q.next()) {
        const std::string modulo = recorta(q.field(1u).asString());
        if (modulo == "IN" && destinoIN == 0) destinoIN = q.field(0u).asInt();
        if (modulo == "CC" && destinoCC == 0) destinoCC = q.field(0u).asInt();
    }
    q.close();
    Eliminaciones e(m_);
    bool sigue = true;
    if (!in.empty()) {
        int borrados = 0;
        if (destinoIN > 0) sigue = e.EliminaIN(destinoIN, "", borrados);
        // When the linked inventory document removed nothing, or no link exists, the internal one
        // is looked up by concept and folio.
        if (sigue && borrados == 0) sigue = e.elimina_docto_in_interno(in, d.folio);
    }
    if (sigue && !cc.empty()) {
        if (destinoCC > 0) sigue = e.EliminaCC(destinoCC, true, d.tipo == "F" || d.tipo == "R", true, "reemplaza");
        // The internal receivables document is removed even after the linked one was.
        if (sigue) sigue = e.elimina_docto_cc_interno(cc, d.folio);
    }
    return sigue;
}

// Writes the master, then each group of details. Every step after the tables checks `sinError`, so
// the first failure stops the rest.
void FamiliaVE::guardaDetalle(RecepcionDocumentos& r, DocumentoRecibido& d) {
    if (!m_.fConectado) return;
    // The id written by `aplicaMaestro` replaces the looked-up one; the later steps all use it.
    d.idLocal = r.aplicaMaestro(d, d.idLocal);
    m_.fLocalDocID = d.idLocal;
    const int id = d.idLocal;
    // A sales document with no lines is rejected as an error.
    if (!r.conFilas("DET")) {
        m_.ErrorLog("  <> El documento no tiene partidas.");
        m_.sinError = false;
        return;
    }
    guardaTablas(r);
    guardaMotivos(r, id);
    guardaFiscales(r, id);
    if (m_.sinError && r.conFilas("FMC")) m_.sinError = GuardaFormasCobroDoctos(m_, r.sucursal(), *r.tabla("FMC"), "DOCTOS_VE", id);
    if (!m_.sinError) return;
    ligas(r, id);
    // Applying runs only for full documents that are not cancelled and arrive with `APLICADO` =
    // "S".
    const bool necesitaAplicar = !soloPartidas_ && !d.canceladoEntrante && textoCampo(*d.maestro, "APLICADO") == "S";
    if (!necesitaAplicar) return;
    aplicaVE(r, d);
    if (!m_.sinError) return;
    // The apply may have rewritten the links; a failure now leaves the first ones.
    try {
        PuntoGuardado punto(m_);
        ligas(r, id);
        punto.libera();
    } catch (const fb::Error&) {
    }
    reinsertaCreditos(r, id);
}

void FamiliaVE::guardaTablas(RecepcionDocumentos& r) {
    // Document-level tables come before the line-level ones.
    r.aplicaDetalle("IMP", 10141, "IMPUESTOS_DOCTOS_VE", "DOCTO_VE_ID");
    r.aplicaDetalle("VENC", 10142, "VENCIMIENTOS_CARGOS_VE", "DOCTO_VE_ID");
    r.aplicaDetalle("DET", 10143, "DOCTOS_VE_DET", "DOCTO_VE_ID");
    // Line-keyed tables name `DET` as the last argument; `DET` is applied before them.
    r.aplicaDetalle("DISC", 10144, "DESGLOSE_EN_DISCRETOS_VE", "DOCTO_VE_DET_ID", "DET");
    r.aplicaDetalle("PDMTS", 10144, "DESGLOSE_EN_PEDIMENTOS_VE", "DOCTO_VE_DET_ID", "DET");
    r.aplicaDetalle("IMPDET", 10145, "IMPUESTOS_DOCTOS_VE_DET", "DOCTO_VE_DET_ID", "DET");
    r.aplicaDetalle("SUB", 10146, "SUB_MOVTOS_VE", "DOCTO_VE_DET_ID", "DET");
    for (const auto& l : kLibres) r.aplicaDetalle(l.nombre, l.id, l.tabla, "DOCTO_VE_ID");
}

// The local id of a sales document by kind and folio; callers treat `<= 0` as not found.
int FamiliaVE::idDocumento(RecepcionDocumentos&, const std::string& tipo, const std::string& folio) {
    return IdentidadDocumentos(m_).ve(tipo, folio).id;
}

// Each link row is rewritten: any existing pair is deleted, then upserted. For example, with local
// id 50, the row (1, "P", "123") and the order's local id 70 give source 50, destination 70.
void FamiliaVE::ligas(RecepcionDocumentos& r, int id) {
    TRTabla* t = r.tabla("LIGAS");
    if (r.conFilas("LIGAS")) m_.Log("  #Doc Ligados: " + std::to_string(t->numFilas()));
    for (std::size_t fila = 0; r.conFilas("LIGAS") && fila < t->numFilas(); ++fila) {
        t->irA(fila);
        const std::string tipo = texto(*t, 1), folio = texto(*t, 2);
        std::string in, cc;
        m_.Log("  + [" + nombreVE(tipo, in, cc) + " " + FolioVisible(folio) + "]");
        const int otro = idDocumento(r, tipo, folio);
        // A linked document not present here is logged and skipped; the others still get linked.
        if (otro <= 0) {
            m_.Log("  <> No se encontró el documento ligado.");
            continue;
        }
        const bool fuente = texto(*t, 0) == "1";
        fb::Statement& borra = r.sentencia({"DELETE FROM doctos_ve_ligas", "WHERE docto_ve_fte_id = :fte and docto_ve_dest_id = :dest"});
        borra.param("fte").setInt(fuente ? id : otro);
        borra.param("dest").setInt(fuente ? otro : id);
        borra.exec();
        fb::Statement& q = r.sentencia({"UPDATE or INSERT INTO doctos_ve_ligas", "(docto_ve_liga_id, docto_ve_fte_id, docto_ve_dest_id)",
                                        "VALUES (-1, :docto_ve_fte_id, :docto_ve_dest_id)"});
        q.param("docto_ve_fte_id").setInt(fuente ? id : otro);
        q.param("docto_ve_dest_id").setInt(fuente ? otro : id);
        q.exec();
    }
    // Line links need the document links just written.
    ligasPartidas(r, id);
    ligasPuntoDeVenta(r, id);
}

// Line links, only between lines that exist on both sides.
void FamiliaVE::ligasPartidas(RecepcionDocumentos& r, int id) {
    TRTabla* t = r.tabla("LIGASD");
    TRTabla* det = r.tabla("DET");
    if (!r.conFilas("LIGASD") || !r.conFilas("DET")) return;
    fb::Statement& otra = r.sentencia({"select d.docto_ve_det_id, v.docto_ve_id", "from doctos_ve_det d",
                                       "  join doctos_ve v on v.docto_ve_id=d.docto_ve_id", "where v.tipo_docto=:t",
                                       "  and v.folio=:f", "  and d.posicion=:p"});
    fb::Statement& liga = r.sentencia({"SELECT docto_ve_liga_id", "FROM doctos_ve_ligas",
                                       "WHERE docto_ve_fte_id = :docto_ve_fte_id and docto_ve_dest_id = :docto_ve_dest_id"});
    fb::Statement& escribe = r.sentencia({"UPDATE or INSERT INTO doctos_ve_ligas_det",
                                          "(docto_ve_liga_id, docto_ve_det_fte_id, docto_ve_det_dest_id)",
                                          "VALUES (:lig, :fte_id, :dest_id)"});
    for (std::size_t fila = 0; fila < t->numFilas(); ++fila) {
        t->irA(fila);
        const int posicionOtra = entero(*t, 4), detRemota = entero(*t, 5);
        if (posicionOtra <= 0 || detRemota <= 0 || !det->localiza({"DOCTO_VE_DET_ID"}, {std::to_string(detRemota)}))
            continue;
        const int propia = det->indiceCampo("ID") < 0 ? 0 : entero(*det, static_cast<std::size_t>(det->indiceCampo("ID")));
        otra.param("t").setString(texto(*t, 2));
        otra.param("f").setString(texto(*t, 3));
        otra.param("p").setInt(posicionOtra);
        otra.exec();
        // The other line is found by the other document's kind, folio and line position; none
        // found gives 0 and the row is skipped.
        const int lineaOtra = otra.eof() ? 0 : otra.field(0u).asInt(), doctoOtro = otra.eof() ? 0 : otra.field(1u).asInt();
        otra.close();
        if (propia <= 0 || lineaOtra <= 0) continue;
        const bool fuente = texto(*t, 0) == "1";
        liga.param("docto_ve_fte_id").setInt(fuente ? id : doctoOtro);
        liga.param("docto_ve_dest_id").setInt(fuente ? doctoOtro : id);
        // The document-level link must already exist, from `ligas`; otherwise the line link is
        // skipped.
        const int idLiga = primerId(liga);
        if (idLiga <= 0) continue;
        escribe.param("lig").setInt(idLiga);
        escribe.param("fte_id").setInt(fuente ? propia : lineaOtra);
        escribe.param("dest_id").setInt(fuente ? lineaOtra : propia);
        escribe.exec();
    }
}

// The point-of-sale tickets (orders) the document was made from.
void FamiliaVE::ligasPuntoDeVenta(RecepcionDocumentos& r, int id) {
    TRTabla* t = r.tabla("LIGENTRE");
    if (!r.conFilas("LIGENTRE")) return;
    for (std::size_t fila = 0; fila < t->numFilas(); ++fila) {
        t->irA(fila);
        if (texto(*t, 0) != "PV") continue;
        const CopiaLocal ticket = IdentidadDocumentos(m_).pv(texto(*t, 1), texto(*t, 2));
        if (!ticket.existe()) {
            m_.Log("  <> No se encontró el ticket de origen [" + texto(*t, 1) + " " + FolioVisible(texto(*t, 2)) + "]");
            continue;
        }
        LigasModulos(m_).Guarda_DOCTOS_ENTRE_SIS(id, ticket.id, "VE", "PV", texto(*t, 3));
    }
}

// The ERP's apply procedure runs through `aplicaEnHilo`. The statement pointer is captured by
// value for that call, and failures are logged with their translated text.
void FamiliaVE::aplicaVE(RecepcionDocumentos& r, DocumentoRecibido& d) {
    fb::Statement* q = &r.sentencia({"execute procedure aplica_docto_ve :id"});
    q->param("id").setInt(d.idLocal);
    r.aplicaEnHilo("    Aplicando el documento de Ventas - ",
                   {std::chrono::milliseconds(15), {{std::chrono::milliseconds(100), std::chrono::milliseconds(35)}}},
                   [q] { q->exec(); }, [&](const std::exception& e) { m_.ErrorLog("  <> " + TraduceError(e.what())); });
}

// Credits that paid the old receivable now pay the new one.
void FamiliaVE::reinsertaCreditos(RecepcionDocumentos& r, int id) {
    if (m_.mImpCC.empty()) return;
    fb::Statement& q = r.sentencia({"select docto_dest_id", "from doctos_entre_sis", "where docto_fte_id=:id",
                                    "  and clave_sis_fte='VE'", "  and clave_sis_dest='CC'", "  and tipo_docto='C'"});
    q.param("id").setInt(id);
    if (const int cargo = primerId(q); cargo > 0) Eliminaciones(m_).ReInsertaImpDocCC(cargo, true);
}

}  // namespace vx
