/*
 * Builds what is sent for inventory documents and carries out the receive steps for them. On send,
 * envioIN pairs the master query with detail queries for lines, sub-movements, serial units,
 * customs entries, links from other modules and, where the table exists, purchase costs. On
 * receive, identifica resolves each incoming row to its local copy, and antesDelMaestro chooses
 * whether to pass it over, update the header or replace it. A replacement removes the old copy and
 * first stores its count link and source link in toma_ and origen_. guardaDetalle then writes the
 * lines, applies the document and restores those links, so for a given document antesDelMaestro
 * must run before guardaDetalle.
 */
#include "engine/documentos/Inventarios.h"

#include <array>
#include <chrono>

#include "core/Texto.h"
#include "db/Util.h"
#include "engine/TorbSQL.h"
#include "engine/aplicacion/ValoresFila.h"
#include "engine/documentos/Consultas.h"
#include "engine/documentos/Eliminaciones.h"
#include "engine/documentos/IdentidadDocumentos.h"
#include "engine/documentos/LigasModulos.h"
#include "engine/documentos/PuntoGuardado.h"
#include "engine/documentos/RecepcionDocumentos.h"
#include "engine/documentos/TomasInventario.h"
#include "link/RComps.h"
#include "link/Transport.h"

namespace vx {
namespace {

// The document of another module an inventory document comes from, by its
// concept's internal code: module, the source's kind (same folio), link kind.
struct FuentePorConcepto {
    const char* idInterno;
    const char* modulo;
    const char* tipoFuente;
    const char* tipoLiga;
};
// buscaOrigen takes the first entry whose code equals the concept's internal code, and case
// matters. For example, "P" is looked up in CM as kind "R" with the same folio and linked as "R",
// while "c" is looked up in CM as kind "D".
constexpr std::array<FuentePorConcepto, 9> kFuentes{{{"C", "CM", "C", "C"},
                                                     {"c", "CM", "D", "D"},
                                                     {"P", "CM", "R", "R"},
                                                     {"r", "CM", "r", "p"},
                                                     {"M", "PV", "V", "V"},
                                                     {"m", "PV", "D", "D"},
                                                     {"V", "VE", "F", "F"},
                                                     {"v", "VE", "D", "D"},
                                                     {"R", "VE", "R", "R"}}};

// The ids of the document's lines, bound to the same :ID as the master. It is spliced into every
// per-line query, so each detail follows only this document's lines.
const std::string kDeLasLineas = "(select docto_in_det_id from doctos_in_det where docto_in_id=:ID)";

// Each entry pairs a subtable name with its query. The names are the ones FamiliaIN::subtablas
// lists, which is how the receiver finds each table.
std::vector<ConsultaDetalle> detallesIN(TorbSQL& m) {
    std::vector<ConsultaDetalle> d;
    d.push_back({"DET", m.getSQLdirecto("DOCTOS_IN_DET", "WHERE %%.DOCTO_IN_ID=:ID", "DOCTOS_IN", "DOCTO_IN_ID")});
    d.push_back({"SUB", uneLineas({"SELECT s.docto_in_det_id, s.sub_movto_id", "FROM sub_movtos_in s",
                                   "WHERE s.docto_in_det_id in " + kDeLasLineas})});
    // Serial units go out by article name and unit key, in the _1/_2 columns, rather than by local
    // ids.
    d.push_back({"DISCR", uneLineas({"SELECT p.docto_in_det_id, a.nombre art_discreto_id_1, d.clave art_discreto_id_2,",
                                     "  p.unidades, d.tipo", "FROM desglose_en_discretos p",
                                     "  join articulos_discretos d on d.art_discreto_id=p.art_discreto_id",
                                     "  join articulos a on a.articulo_id=d.articulo_id",
                                     "WHERE p.docto_in_det_id in " + kDeLasLineas})});
    // Customs entries go out by key. guardaPedimentos resolves each key to a local pedimento_id.
    d.push_back({"PEDIM", uneLineas({"select d.docto_in_det_id, m.clave", "from desglose_en_pedimentos d",
                                     "  join pedimentos m on m.pedimento_id=d.pedimento_id",
                                     "where d.docto_in_det_id in " + kDeLasLineas})});
    // Each source row matches at most one of the three left joins, picked by clave_sis_fte, so
    // coalesce yields that module's kind and folio. Procesa_LIGAS_ENTRE_SIS reads the columns in
    // this order: module, kind, folio, link kind.
    d.push_back({"LIGENTRE", uneLineas({"select s.clave_sis_fte, coalesce(pv.tipo_docto, ve.tipo_docto, cm.tipo_docto) tipo,",
                                        "  coalesce(pv.folio, ve.folio, cm.folio) folio, s.tipo_docto liga",
                                        "from doctos_entre_sis s",
                                        "  left join doctos_pv pv on s.clave_sis_fte='PV' and pv.docto_pv_id=s.docto_fte_id",
                                        "  left join doctos_ve ve on s.clave_sis_fte='VE' and ve.docto_ve_id=s.docto_fte_id",
                                        "  left join doctos_cm cm on s.clave_sis_fte='CM' and cm.docto_cm_id=s.docto_fte_id",
                                        "where s.clave_sis_dest='IN'", "  and s.docto_dest_id=:ID",
                                        "  and s.clave_sis_fte in ('PV','VE','CM')"})});
    // Purchase costs are sent only where the table exists. The receiver makes the same check into
    // conUltCost_.
    if (m.ExisteTabla("DOCTOS_IN_DET_COMPRAS"))
        d.push_back({"ULTCOST", m.getSQLdirecto("DOCTOS_IN_DET_COMPRAS", "WHERE %%.DOCTO_IN_DET_ID in " + kDeLasLineas,
                                                "DOCTOS_IN_DET", "DOCTO_IN_DET_ID")});
    return d;
}

}  // namespace

const EsperaAplicacion kEsperaInventarios{std::chrono::milliseconds(5),
                                          {{std::chrono::milliseconds(100), std::chrono::milliseconds(35)},
                                           {std::chrono::milliseconds(1000), std::chrono::milliseconds(150)}}};

EnvioFamilia envioIN(TorbSQL& m) {
    EnvioFamilia f;
    f.idTabla = 1012;
    f.tablaMaestra = "DOCTOS_IN";
    f.llaveMaestra = "DOCTO_IN_ID";
    f.tituloEnvio = "Enviando: Inventarios";
    f.estatusEnvio = "Enviando Inventarios";
    f.consultaIdentidad = {"select c.nombre, d.folio", "from doctos_in d",
                           "  join conceptos_in c on c.concepto_in_id=d.concepto_in_id", "where d.docto_in_id=:id"};
    // The type's name is the concept followed by a colon, so "X" becomes "X:".
    f.nombreTipo = [](const std::string& concepto) { return concepto + ":"; };
    f.detalles = detallesIN(m);
    return f;
}

// ---- receiving ------------------------------------------------------------------------------

const TextosFamilia& FamiliaIN::textos() const {
    static const TextosFamilia t{"Recibiendo Inventarios", "Recibiendo: Inventarios", "<> inE:"};
    return t;
}

std::vector<SubTablaRecibida> FamiliaIN::subtablas() const {
    return {{"DET", 2}, {"SUB", 0}, {"DISCR", 2}, {"LIGENTRE", 0}, {"PEDIM", 0}, {"ULTCOST", 0}};
}

// Clears anterior_ so the first row of a run is never taken as a repeat. When warehouses are not
// kept as sent, it loads the branch warehouses and the default one for ajustaAlmacenes.
void FamiliaIN::prepara(RecepcionDocumentos&) {
    conUltCost_ = m_.ExisteTabla("DOCTOS_IN_DET_COMPRAS");
    conSucursal_ = m_.ExisteCampo("DOCTOS_IN", "SUCURSAL_ID");
    anterior_.clear();
    if (!m_.fUsarAlmacenes) {
        m_.AlmacenesXsucursal();
        m_.AlmacenPredeterminado();
    }
}

void FamiliaIN::identifica(RecepcionDocumentos&, DocumentoRecibido& d) {
    TablaMemoria& M = *d.maestro;
    // Without a concept id, D_ID1_1 stands in as the type and D_NOMBRE1 as the folio. D_NOMBRE1 is
    // also used for change kind "D" and whenever FOLIO is empty.
    d.tipo = textoCampo(M, "CONCEPTO_IN_ID_1");
    const bool sinConcepto = d.tipo.empty();
    if (sinConcepto) d.tipo = textoCampo(M, "D_ID1_1");
    d.folio = sinConcepto || d.cambio == "D" ? std::string() : textoCampo(M, "FOLIO");
    if (d.folio.empty()) d.folio = textoCampo(M, "D_NOMBRE1");
    d.canceladoEntrante = textoCampo(M, "CANCELADO") == "S";
    d.nombre = d.tipo + ": " + FolioVisible(d.folio);
    importe_ = 0;
    // A row that names no concept, or repeats the previous row, is passed over.
    const std::string clave = d.cambio + d.nombre;
    // The key joins the change kind to the name, so the same document arriving as "E" and then as
    // "U" is not treated as a repeat.
    if (d.tipo.empty() || clave == anterior_) {
        d.resuelto = true;
        return;
    }
    anterior_ = clave;
    // idInterno_ holds the concept's internal code for buscaOrigen in case no link arrives.
    const CopiaLocal c = IdentidadDocumentos(m_).in(d.tipo, d.folio);
    d.idLocal = c.id;
    d.canceladoLocal = c.cancelado;
    d.creacionLocal = c.creacion;
    idInterno_ = c.tipo;
}

std::string FamiliaIN::naturaleza(const DocumentoRecibido& d) const { return textoCampo(*d.maestro, "NATURALEZA_CONCEPTO"); }

bool FamiliaIN::elimina(RecepcionDocumentos&, DocumentoRecibido& d) {
    m_.Log("  Eliminando: " + d.nombre);
    int borrados = 0;
    // With no local copy there is nothing to delete, and the call succeeds.
    return d.idLocal <= 0 || Eliminaciones(m_).EliminaIN(d.idLocal, "", borrados);
}

void FamiliaIN::antesDelMaestro(RecepcionDocumentos& r, DocumentoRecibido& d) {
    if (d.canceladoLocal) {
        // Both cancelled: only the lines follow.
        m_.Log("  <> El documento está cancelado, se ignoran los cambios");
        cancelaPartidas(r, d.idLocal);
        d.resuelto = true;
        return;
    }
    // The branch is overwritten with this one only when the local table has the column and the
    // incoming row carries it.
    if (conSucursal_ && m_.iSucursalMsp > 0 && d.maestro->indiceCampo("SUCURSAL_ID") >= 0) {
        d.maestro->edita();
        d.maestro->campo("SUCURSAL_ID").setInt64(m_.iSucursalMsp);
        d.maestro->graba();
    }
    // An "E" with no local copy becomes a full "U" write. With a local copy, only the header is
    // updated and the method returns at the next test.
    if (d.cambio == "E") {
        if (d.idLocal <= 0) d.cambio = "U";
        else m_.Log(" - Se actualiza el encabezado.");
    }
    if (d.cambio != "U") return;
    // The document goes in unapplied; its apply step applies it whole.
    aplicadoEntrante_ = textoCampo(*d.maestro, "APLICADO") == "S";
    naturaleza_ = naturaleza(d);
    if (d.maestro->indiceCampo("APLICADO") >= 0) {
        d.maestro->edita();
        d.maestro->campo("APLICADO").setTexto("N");
        d.maestro->graba();
    }
    // Reset for each document, so a previous document's count or source is never reattached to
    // this one.
    toma_ = {};
    origen_ = {};
    // If the old copy is refused, the document is marked resolved and nothing new is written over
    // it.
    if (d.idLocal > 0 && !quita(r, d)) d.resuelto = true;
}

// The old copy goes before the new one is written; a refusal (logged)
// leaves it, and its count, as they were.
bool FamiliaIN::quita(RecepcionDocumentos& r, DocumentoRecibido& d) {
    // The savepoint also covers desligaToma's updates, so a refused delete reattaches the count as
    // well.
    PuntoGuardado punto(m_);
    desligaToma(r, d.idLocal);
    recuerdaOrigen(r, d.idLocal);
    int borrados = 0;
    if (!Eliminaciones(m_).EliminaIN(d.idLocal, naturaleza(d), borrados)) {
        punto.deshaz();
        return false;
    }
    punto.libera();
    // -1 marks "no local copy" both here and in fLocalDocID.
    d.idLocal = -1;
    m_.fLocalDocID = -1;
    return true;
}

// A count's adjustment is detached from its count (and its lines from the
// count's lines) while it is replaced.
void FamiliaIN::desligaToma(RecepcionDocumentos& r, int id) {
    // The second column is 1 when this document is the count's exit side. Only the first row found
    // is kept.
    fb::Statement& q = r.sentencia({"select docto_invfis_id, iif(docto_in_id_sal=:id, 1, 0)", "from doctos_invfis",
                                    "where docto_in_id_ent=:id or docto_in_id_sal=:id"});
    q.param("id").setInt(id);
    q.exec();
    if (!q.eof()) toma_ = {q.field(0u).asInt(), q.field(1u).asInt() == 1};
    q.close();
    if (toma_.id <= 0) return;
    // Only this side's links are cleared, on the count's lines and on its header. restauraLigas
    // later writes the new id into the same side.
    fb::Statement& det = r.sentencia(
        {toma_.salida ? "update doctos_invfis_det set docto_in_det_id_sal = null" : "update doctos_invfis_det set docto_in_det_id_ent = null",
         "where docto_invfis_id = :idf"});
    det.param("idf").setInt(toma_.id);
    det.exec();
    fb::Statement& cab = r.sentencia(
        {toma_.salida ? "update doctos_invfis set docto_in_id_sal = null" : "update doctos_invfis set docto_in_id_ent = null",
         "where docto_invfis_id = :idf"});
    cab.param("idf").setInt(toma_.id);
    cab.exec();
}

void FamiliaIN::recuerdaOrigen(RecepcionDocumentos& r, int id) {
    // Only one source is remembered. The struct takes module, link kind and id, so the columns are
    // read as 0, 2, 1.
    fb::Statement& q = r.sentencia({"select first 1 clave_sis_fte, docto_fte_id, tipo_docto", "from doctos_entre_sis",
                                    "where docto_dest_id = :id", "  and clave_sis_dest = 'IN'"});
    q.param("id").setInt(id);
    q.exec();
    if (!q.eof())
        origen_ = {recorta(q.field(0u).asString()), recorta(q.field(2u).asString()), q.field(1u).asInt()};
    q.close();
}

void FamiliaIN::extrasEstatus(RecepcionDocumentos& r, DocumentoRecibido& d) {
    if (d.canceladoEntrante) cancelaPartidas(r, d.idLocal);
}

// The old copy went before the master row (antesDelMaestro).
bool FamiliaIN::reemplaza(RecepcionDocumentos&, DocumentoRecibido&) { return true; }

void FamiliaIN::guardaDetalle(RecepcionDocumentos& r, DocumentoRecibido& d) {
    // A document with no lines is an error and nothing of it is stored.
    if (partidas(r) == 0) {
        m_.Log("  <> El documento no tiene partidas [" + d.nombre + "]");
        m_.Log("");
        m_.sinError = false;
        return;
    }
    ajustaAlmacenes(r);
    importe_ = 0;
    // importe_ is the sum of COSTO_TOTAL: lines of 10.5 and 4.5 give 15.
    TRTabla& det = *r.tabla("DET");
    if (det.indiceCampo("COSTO_TOTAL") >= 0)
        for (det.primero(); !det.eof(); det.siguiente()) importe_ += det.campo("COSTO_TOTAL").asDouble();
    guardaTablas(r);
    // A cancelled document is not applied, but its links are still restored and then its lines are
    // marked cancelled.
    if (m_.sinError && !d.canceladoEntrante) aplicaIN(r, d);
    if (m_.sinError) restauraLigas(r, d);
    if (m_.sinError && d.canceladoEntrante) cancelaPartidas(r, d.idLocal);
}

// Unless warehouses are kept as sent, the lines move in this branch's
// warehouse, or else the company's default one.
void FamiliaIN::ajustaAlmacenes(RecepcionDocumentos& r) {
    if (m_.fUsarAlmacenes) return;
    TRTabla* det = r.tabla("DET");
    // Fallback order is this branch's warehouse, then the company default. If neither is positive,
    // the receive throws.
    const auto suc = m_.mSuc.find(r.sucursal());
    int almacen = suc != m_.mSuc.end() ? suc->second.AlmID : 0;
    if (almacen <= 0) almacen = m_.AlmacenPredeterminado();
    if (almacen <= 0) throw std::runtime_error("No hay un almacén predeterminado en la empresa");
    std::string nombre;
    // When the lines carry ALMACEN_ID, the id is written directly. Otherwise the warehouse's name
    // is looked up and written into ALMACEN_ID_1.
    if (det->indiceCampo("ALMACEN_ID") < 0) {
        fb::Statement& q = r.sentencia({"select nombre", "from almacenes", "where almacen_id = :id"});
        q.param("id").setInt(almacen);
        q.exec();
        nombre = q.eof() ? std::string() : recorta(q.field(0u).asString());
        q.close();
    }
    for (det->primero(); !det->eof(); det->siguiente()) {
        det->edita();
        if (nombre.empty()) det->campo("ALMACEN_ID").setInt64(almacen);
        else det->campo("ALMACEN_ID_1").setTexto(nombre);
        det->graba();
    }
}

void FamiliaIN::guardaTablas(RecepcionDocumentos& r) {
    // Lines are stored first, because the sub-movement and purchase-cost rows are tied to them
    // through "DET".
    r.aplicaDetalle("DET", 10121, "DOCTOS_IN_DET", "DOCTO_IN_ID");
    r.aplicaDetalle("SUB", 10122, "SUB_MOVTOS_IN", "DOCTO_IN_DET_ID", "DET");
    if (m_.sinError && r.conFilas("DISCR"))
        m_.sinError = m_.GuardaDiscretos(*r.tabla("DISCR"), *r.tabla("DET"), naturaleza_,
                                         "DESGLOSE_EN_DISCRETOS", "DESGLOSE_DISCRETO_ID", "DOCTO_IN_DET_ID", r.sucursal());
    if (conUltCost_) r.aplicaDetalle("ULTCOST", 10124, "DOCTOS_IN_DET_COMPRAS", "DOCTO_IN_DET_ID", "DET");
    guardaPedimentos(r);
}

void FamiliaIN::guardaPedimentos(RecepcionDocumentos& r) {
    if (!m_.sinError || !r.conFilas("PEDIM")) return;
    TRTabla& pedim = *r.tabla("PEDIM");
    TRTabla& det = *r.tabla("DET");
    fb::Statement& busca = r.sentencia({"SELECT pedimento_id", "FROM pedimentos", "WHERE clave = :clave"});
    fb::Statement& inserta = r.sentencia({"INSERT INTO desglose_en_pedimentos", "(docto_in_det_id, pedimento_id)",
                                          "VALUES (:docto_in_det_id, :pedimento_id)"});
    // The loop stops at the first error. A row whose line is not in DET is skipped.
    for (pedim.primero(); !pedim.eof() && m_.sinError; pedim.siguiente()) {
        if (!det.localiza({"DOCTO_IN_DET_ID"}, {pedim.campo(0u).asString()})) continue;
        const std::string clave = recorta(pedim.campo(1u).asString());
        busca.param("clave").setString(clave);
        int pedimento = primerId(busca);
        // A missing customs entry is requested with its key in dato. If it still has no id, the
        // row is skipped.
        if (pedimento <= 0) {
            m_.dato = {clave};
            m_.SolicitaDatos(pedimento, 0, r.sucursal(), "PEDIMENTOS", "  ", nullptr);
        }
        if (pedimento <= 0) continue;
        // The line is tied through DET's ID column rather than the sent line id.
        inserta.param("docto_in_det_id").setInt64(det.campo("ID").asInt64());
        inserta.param("pedimento_id").setInt(pedimento);
        inserta.exec();
    }
}

void FamiliaIN::aplicaIN(RecepcionDocumentos& r, DocumentoRecibido& d) {
    fb::Statement* q = nullptr;
    // The procedure runs when fRecalculaSalidasIn is set or the incoming row was not applied. Only
    // an applied row with the flag off takes the UPDATE path, which works because antesDelMaestro
    // wrote APLICADO='N'.
    const bool recalcula = m_.fRecalculaSalidasIn || !aplicadoEntrante_;
    if (recalcula) {
        // Written unapplied: applied without recosting its exits.
        q = &r.sentencia({"EXECUTE PROCEDURE VX_APLICA_DOCTO_IN :id, :f"});
        q->param("id").setInt(d.idLocal);
        asignaCelda(q->param("f"), d.maestro->campo("FECHA"));
    } else {
        // The ERP's triggers apply a document when it becomes applied.
        q = &r.sentencia({"UPDATE DOCTOS_IN SET APLICADO='S' WHERE DOCTO_IN_ID=:id"});
        q->param("id").setInt(d.idLocal);
    }
    // The lambda holds a pointer to a statement owned by r and runs it through aplicaEnHilo. A
    // failure is translated, logged, and sent to the remote end when connected.
    r.aplicaEnHilo("    Aplicando el documento de inventarios - ", kEsperaInventarios, [q] { q->exec(); },
                   [&](const std::exception& e) {
                       const std::string texto = TraduceError(e.what());
                       m_.Log("  <> " + texto);
                       if (m_.eTsp && m_.fConectado) m_.eTsp->enviaError(texto);
                   });
}

void FamiliaIN::restauraLigas(RecepcionDocumentos& r, DocumentoRecibido& d) {
    const int id = d.idLocal;
    // The count stored by desligaToma is given the new id on the same side. AplicaLigasInvFisDet
    // receives the id in the exit or entry slot and 0 in the other.
    if (toma_.id > 0) {
        fb::Statement& q = r.sentencia({toma_.salida ? "UPDATE doctos_invfis SET docto_in_id_sal = :id"
                                                     : "UPDATE doctos_invfis SET docto_in_id_ent = :id",
                                        "WHERE docto_invfis_id = :idf"});
        q.param("id").setInt(id);
        q.param("idf").setInt(toma_.id);
        q.exec();
        AplicaLigasInvFisDet(m_, toma_.id, toma_.salida ? 0 : id, toma_.salida ? id : 0);
    }
    LigasModulos ligas(m_);
    // Links that arrived with the document take precedence. Otherwise the remembered source is
    // used, and failing that one is searched for.
    if (r.conFilas("LIGENTRE")) {
        ligas.Procesa_LIGAS_ENTRE_SIS(id, d.folio, r.tabla("LIGENTRE"), "IN");
        return;
    }
    if (origen_.id <= 0) buscaOrigen(r, d);
    if (origen_.id > 0) ligas.Guarda_DOCTOS_ENTRE_SIS(id, origen_.id, "IN", origen_.modulo, origen_.tipoLiga);
}

// Without a link, the source is found by the concept's internal code and the folio.
void FamiliaIN::buscaOrigen(RecepcionDocumentos&, DocumentoRecibido& d) {
    // The first entry with this internal code ends the search whether or not its source exists
    // locally.
    for (const auto& f : kFuentes) {
        if (idInterno_ != f.idInterno) continue;
        IdentidadDocumentos id(m_);
        const std::string modulo = f.modulo;
        const CopiaLocal c = modulo == "PV"   ? id.pv(f.tipoFuente, d.folio)
                             : modulo == "VE" ? id.ve(f.tipoFuente, d.folio)
                                              : id.cm(f.tipoFuente, d.folio);
        if (c.existe()) origen_ = {modulo, f.tipoLiga, c.id};
        return;
    }
}

void FamiliaIN::cancelaPartidas(RecepcionDocumentos& r, int id) {
    // A document with no local id has no lines to cancel.
    if (id <= 0) return;
    fb::Statement& q = r.sentencia({"UPDATE doctos_in_det", "SET cancelado = 'S'", "WHERE docto_in_id = :id"});
    q.param("id").setInt(id);
    q.exec();
}

std::size_t FamiliaIN::partidas(RecepcionDocumentos& r) {
    const TRTabla* det = r.tabla("DET");
    // A missing or inactive DET counts as zero lines.
    return det && det->activa() ? det->numFilas() : 0;
}

double FamiliaIN::importe(const DocumentoRecibido&) { return importe_; }

}  // namespace vx
