/*
 * Sends queued requisitions and their clarifications to the peer, and stores the requisitions the
 * peer sends. Sending builds each queue query from a fixed column list, the branch filter and the
 * queue conditions, and hands it to enviaCola. The detail queries are registered first. Receiving
 * walks the in-memory table row by row, each row in the application transaction. It finds the
 * local copy by origin and folio, then skips or deletes it when told. Otherwise it asks for the
 * detail with DOCDET2, upserts the header and rewrites its lines and sets. It then commits and
 * acknowledges with REQMAX. The first failure rolls back and stops the loop.
 */
#include "engine/traspasos/Requerimientos.h"

#include "core/Texto.h"
#include "db/Util.h"
#include "db/fb/Error.h"
#include "engine/TorbSQL.h"
#include "engine/aplicacion/ValoresFila.h"
#include "engine/documentos/Consultas.h"
#include "engine/documentos/EnvioDocumentos.h"
#include "engine/traspasos/CamposRecibidos.h"
#include "engine/traspasos/EnvioTraspasos.h"
#include "engine/traspasos/EscrituraTraspaso.h"
#include "engine/traspasos/TransaccionRecepcion.h"
#include "link/RComps.h"
#include "link/Transport.h"

namespace vx::traspasos {
namespace {

// Fixed part of the master query; enviaRequerimientos appends the branch filter and the queue
// conditions. Column 0 is the sync queue's order, which the closing ORDER BY 1 sorts on.
const std::vector<std::string> kRequerimientos = {
    "SELECT xx.vexlor_orden, xx.d_tipo, orb_req_id, origen, destino, folio, estatus, estatus_doc, ",
    "  fecha, observaciones, f_alta, u_alta, f_modifica, u_modifica, f_cancela, u_cancela, xx.orb_origen,",
    "  e.docto_id,e.folio_doc, e.clave_sis", "FROM orb_requerimientos e",
    "  join orb_sync_id xx on xx.id=e.orb_req_id and xx.tabla_id=1017"};

// As for transfers, only the issuing branch marks its requisition sent.
std::vector<ConsultaDetalle> detalles(bool oficina) {
    // DET is always registered. Its column order (name, requested, sent, line, cost, key) matches
    // the positions aplica reads, 0 to 5.
    std::vector<ConsultaDetalle> d{
        {"DET", uneLineas({"select a.nombre, d.solicitado, d.enviado, d.partida, d.costo, clave_articulo",
                           "from orb_requerimientos_det d", "  join articulos a on a.articulo_id=d.articulo_id",
                           "where d.orb_req_id=:id", "order by d.partida"})}};
    // UPD is added only when fOrigenExcluido is empty. It moves a pending ('P') requisition to
    // sent ('E'); the WHERE on 'P' makes a repeat change nothing.
    if (!oficina)
        d.push_back({"UPD", uneLineas({"UPDATE orb_requerimientos", "SET estatus = 'E'", "WHERE estatus='P'",
                                       "  and orb_req_id = :id"})});
    d.push_back({"JGO", uneLineas({"SELECT j.partida, a.nombre juego_id, c.nombre articulo_id, clave, unidades, orden, costo",
                               "FROM vx_req_juegos j", "  join articulos a on a.articulo_id=j.juego_id",
                               "  join articulos c on c.articulo_id=j.articulo_id", "WHERE orb_req_id = :id"})});
    return d;
}

// Log suffix for the document status. An unknown code is shown raw in parentheses, e.g. "X" gives
// " (X)".
std::string textoEstatusDoc(const std::string& e) {
    if (e == "P") return " Estatus: Pendiente";
    if (e == "R") return " Estatus: Parcial";
    if (e == "S") return " Estatus: Surtido";
    if (e == "C") return " Estatus: Cancelado";
    return " (" + e + ")";
}

}  // namespace

// The step is logged and shown before the transport check, so it appears even when there is no
// link. The detail queries are registered before the queue query is built and sent.
void enviaRequerimientos(TorbSQL& m, int iSucursal) {
    m.Log("Enviando: Requerimientos");
    estatus(m, "Enviando Requerimientos");
    if (!m.eTsp) return;
    m.TStart();
    registraDetalles(m, detalles(m.fOrigenExcluido.has_value()));
    auto q = m.creaQueryTemporal(false, "qRequerimientos");
    const std::string condiciones = m.condicionesCola(iSucursal, kIdRequerimientos);
    // The parts are joined with CRLF. The conditions text goes directly before ORDER BY, with no
    // separator added between them.
    q->setSQL(uneLineas(kRequerimientos) + "\r\n" + filtroSucursales(m, iSucursal, false) + "\r\n" + condiciones +
              "ORDER BY 1");
    enviaCola(m, *q, kIdRequerimientos);
}

// Only a pending requisition is marked sent, so calling this again, or on one already sent,
// changes nothing.
void marcaRequerimiento(TorbSQL& m, int id) {
    marcaEnviado(m, {"UPDATE orb_requerimientos", "SET estatus = 'E'", "WHERE orb_req_id = :id and estatus='P'"}, id);
}

// Same shape as enviaRequerimientos for clarifications (sync table 1019), but registers no detail
// queries. Each row carries its parent requisition's origin and folio through the join.
void enviaAclaracionesRequerimientos(TorbSQL& m, int iSucursal) {
    m.Log("");
    m.Log("Enviando: ACLARACIONES DE REQUERIMIENTOS");
    if (!m.eTsp) return;
    m.TStart();
    auto q = m.creaQueryTemporal(false, "qAclaracionesReq");
    const std::string condiciones = m.condicionesCola(iSucursal, kIdAclaracionesRequerimientos);
    q->setSQL(uneLineas({"SELECT xx.vexlor_orden, e.origen, e.folio, a.u_alta, a.f_alta, a.nota, a.estatus, a.sucursal_id, "
                         "xx.orb_origen",
                         "FROM orb_req_aclaracion a", "  JOIN orb_requerimientos e on e.orb_req_id=a.orb_req_id",
                         "  JOIN orb_sync_id xx on xx.tabla_id=1019 and xx.id=a.orb_req_aclara_id"}) +
              "\r\n" + filtroSucursales(m, iSucursal, false) + "\r\n" + condiciones + "order by 1");
    enviaCola(m, *q, kIdAclaracionesRequerimientos);
}

// ---- receiving ------------------------------------------------------------------------------

RecepcionRequerimientos::RecepcionRequerimientos(TorbSQL& m, int iSucursal, TablaMemoria& requerimientos)
    : m_(m), iSucursal_(iSucursal), req_(requerimientos) {}

// Clears the receive tables through the transport; with no transport nothing is cleared.
RecepcionRequerimientos::~RecepcionRequerimientos() {
    if (m_.eTsp) m_.eTsp->RTablasClear(false);
}

// DET and JGO are created once here and refilled by each RTablasRecibe in aplica. The loop ends at
// the table's end, when either side reports the link lost, or at the first requisition that fails.
// That one and the later ones stay unacknowledged.
void RecepcionRequerimientos::ejecuta() {
    estatus(m_, "Recibiendo Requerimientos");
    if (!m_.eTsp) return;
    m_.SucursalesLocales(false);
    for (const char* n : {"DET", "JGO"}) tablas_[n] = &m_.eTsp->RCreaTabla(n);
    m_.Log("Guardando: (" + std::to_string(req_.numFilas()) + ")");
    for (std::size_t fila = 0; fila < req_.numFilas() && m_.fConectado && m_.eTsp->fConectado; ++fila) {
        req_.irA(fila);
        if (!requerimiento()) break;
    }
}

// partidas is at least 1 whenever REQMAX is sent. aplica returns 0 only when the link fell, and
// that path returns before the acknowledgement.
bool RecepcionRequerimientos::requerimiento() {
    std::size_t partidas = 1;
    int idRemoto = 0;
    try {
        m_.transaccionAplicacion().asegura();
        idRemoto = entero(req_, "ORB_REQ_ID");
        const std::string visible = FolioVisible(campo(req_, "FOLIO"));
        estatus(m_, "Recibiendo: Requerimientos\r" + visible);
        m_.Log(" Folio: " + visible + textoEstatusDoc(campo(req_, "ESTATUS_DOC")));
        partidas = aplica(visible);
        // A link lost during aplica rolls back everything it wrote, so a half-received requisition
        // is never committed.
        if (!m_.fConectado || !m_.eTsp->fConectado) {
            revierteRecepcion(m_);
            return false;
        }
        confirmaRecepcion(m_);
    } catch (const std::exception& e) {
        // Not acknowledged: it comes again in a later pass.
        revierteRecepcion(m_);
        // Database errors have their message translated for the log; other exceptions log what()
        // as is.
        const auto* fbe = dynamic_cast<const fb::Error*>(&e);
        m_.ErrorLog(fbe ? TraduceError(e.what()) : std::string(e.what()));
        m_.Log("");
        return false;
    }
    // REQMAX carries the branch, the queue id, the row's mark (column 0), the sender's id and the
    // line count. It goes only after the commit. The return tells whether the link survived the
    // send.
    std::vector<std::string> prm{std::to_string(iSucursal_), std::to_string(kIdRequerimientos),
                                 std::to_string(req_.campo(0u).asInt64()), std::to_string(idRemoto),
                                 std::to_string(partidas)};
    m_.eTsp->enviaStr("REQMAX", prm);
    return m_.eTsp->fConectado;
}

// A locally cancelled copy ignores every change. A locally served ('S') copy ignores a change back
// to pending or partial, unless a linked transfer is cancelled. With no local copy, local is
// empty, so nothing is ignored.
bool RecepcionRequerimientos::ignorado(int idLocal, const std::string& local, const std::string& recibido) {
    if (local == "C") {
        m_.Log("  <> El requerimiento está cancelado, se ignoran los cambios.");
        m_.Log("");
        return true;
    }
    if (local != "S" || (recibido != "P" && recibido != "R")) return false;
    fb::Statement& q = sentencia(m_, {"select sum(case when t.estatus='C' then 1 else 0 end)", "from orb_req_transp e",
                                      "  join orb_traspasos t on t.orb_trasp_id=e.orb_trasp_id",
                                      "where e.orb_req_id=:id"});
    q.param("id").setInt(idLocal);
    // Example: two linked transfers, one of them cancelled, give a sum of 1, so the change is
    // applied.
    if (primerId(q) > 0) return false;
    m_.Log("  <> El requerimiento ya está surtido, se ignoran los cambios.");
    m_.Log("");
    return true;
}

// Returns 1 when nothing is stored (changes ignored, a delete, or no lines), and 0 when the link
// fell after asking for the detail. Otherwise it returns the number of DET lines received.
std::size_t RecepcionRequerimientos::aplica(const std::string& visible) {
    const std::string estatusDoc = campo(req_, "ESTATUS_DOC");
    fb::Statement& busca =
        sentencia(m_, {"SELECT orb_req_id, estatus_doc", "FROM orb_requerimientos", "WHERE origen = :origen and folio = :folio"});
    busca.param("origen").setInt(entero(req_, "ORIGEN"));
    busca.param("folio").setString(campo(req_, "FOLIO"));
    busca.exec();
    // With no match, idLocal is 0 and local is empty; a null local status also counts as empty.
    const int idLocal = busca.eof() ? 0 : busca.field(0u).asInt();
    const std::string local = busca.eof() || busca.field(1u).isNull() ? "" : recorta(busca.field(1u).asString());
    busca.close();
    if (ignorado(idLocal, local, estatusDoc)) return 1;
    // A 'D' change deletes the local header by idLocal, which is 0 when no copy exists.
    if (campo(req_, "D_TIPO") == "D") {
        fb::Statement& borra = sentencia(m_, {"DELETE FROM orb_requerimientos", "WHERE orb_req_id=:id"});
        borra.param("id").setInt(idLocal);
        borra.exec();
        m_.Log("  Eliminado.");
        return 1;
    }
    // The detail is asked for by the sender's id, and the answer is read into the receive tables.
    std::vector<std::string> prm{std::to_string(entero(req_, "ORB_REQ_ID")), visible, ""};
    m_.eTsp->enviaStr("DOCDET2", prm);
    m_.eTsp->RTablasRecibe();
    if (!m_.fConectado || !m_.eTsp->fConectado) return 0;
    TRTabla& det = *tablas_["DET"];
    // A requisition without lines changes nothing: it returns before the upsert, and 1 is still
    // acknowledged.
    if (!det.activa() || det.numFilas() == 0) {
        m_.Log("  <> El documento no tiene partidas [" + visible + "].");
        m_.Log("");
        return 1;
    }
    fb::Statement& factura = sentencia(m_, {"SELECT docto_ve_id", "FROM doctos_ve", "WHERE folio = :folio",
                                            "  and tipo_docto='F'"});
    asignaPorNombre(factura.param("folio"), req_, "FOLIO_DOC");
    // A null FOLIO_DOC stores docto_id 0 without running the invoice query.
    const int docto = factura.param("folio").isNull() ? 0 : primerId(factura);
    // UPDATE OR INSERT MATCHING (origin, folio) keeps one local row per origin and folio and
    // returns its id in both cases. tipo is always stored as 'S'.
    fb::Statement& q = sentencia(
        m_, {"UPDATE or INSERT INTO orb_requerimientos",
             "  (origen, destino, folio, estatus, estatus_doc, fecha, observaciones,",
             "  tipo,f_alta, u_alta, f_modifica, u_modifica,f_cancela, u_cancela,", "  docto_id,folio_doc,clave_sis)",
             "VALUES (:origen, :destino, :folio, :estatus, :estatus_doc, :fecha, :observaciones,",
             "  'S',:f_alta, :u_alta, :f_modifica, :u_modifica,:f_cancela, :u_cancela,", "  :docto_id,:folio_doc,:clave_sis)",
             "MATCHING (origen,folio)", "RETURNING orb_req_id"});
    for (const char* c : {"origen", "destino", "folio", "estatus_doc", "fecha", "observaciones", "f_alta", "u_alta",
                          "f_modifica", "u_modifica", "f_cancela", "u_cancela", "folio_doc", "clave_sis"})
        asignaPorNombre(q.param(c), req_, c);
    // A served document ('S') is stored with status 'E'; otherwise the sender's ESTATUS is kept.
    q.param("estatus").setString(estatusDoc == "S" ? "E" : campo(req_, "ESTATUS"));
    q.param("docto_id").setInt(docto);
    const int id = primerId(q);
    // Lines are replaced, not merged: all old lines of this id are deleted before the received
    // ones go in, so receiving the same requisition twice leaves the same lines.
    fb::Statement& borra = sentencia(m_, {"DELETE FROM orb_requerimientos_det", "WHERE orb_req_id = :id"});
    borra.param("id").setInt(id);
    borra.exec();
    fb::Statement& linea = sentencia(
        m_, {"INSERT INTO orb_requerimientos_det", "(orb_req_id, partida, articulo_id, solicitado, enviado, costo,clave_articulo)",
             "VALUES (:orb_req_id, :partida, :articulo_id, :solicitado, :enviado, :costo,:clave_articulo)"});
    EscrituraTraspaso escribe(m_, iSucursal_);
    std::size_t n = 0;
    // DET is read by position: 0 name, 1 requested, 2 sent, 3 line number, 4 cost, 5 key. The
    // article id comes from column 0 through EscrituraTraspaso.
    for (det.primero(); !det.eof(); det.siguiente(), ++n) {
        linea.param("orb_req_id").setInt(id);
        asignaCelda(linea.param("partida"), det.campo(3u));
        linea.param("articulo_id").setInt(escribe.articulo(det, 0, true));
        asignaCelda(linea.param("solicitado"), det.campo(1u));
        asignaCelda(linea.param("enviado"), det.campo(2u));
        asignaCelda(linea.param("costo"), det.campo(4u));
        asignaCelda(linea.param("clave_articulo"), det.campo(5u));
        linea.exec();
    }
    TRTabla& jgo = *tablas_["JGO"];
    // Sets are written only when JGO arrived active and with rows.
    if (jgo.activa() && jgo.numFilas() > 0) escribe.juegos(kJuegosRequerimiento, id, jgo);
    m_.Log(" Registros: " + std::to_string(n));
    m_.Log("");
    // After the loop, numFilas equals n, the count just logged.
    return det.numFilas();
}

}  // namespace vx::traspasos
