/*
 * Sends transfers (orb_traspasos) and their clarifications from the sync queue to the other end
 * through m.eTsp. enviaTraspasos first registers the detail queries under the keys DET, DIS, UPD,
 * REQ, JGO and CER, then opens and sends the queue query. filtroSucursales limits rows to the
 * branches involved, and condicionesCola adds the queue's own conditions. enviaDetTraspaso sends
 * one transfer's details directly, and marcaTraspaso moves one sending transfer from P to E in its
 * own transaction.
 */
#include "engine/traspasos/EnvioTraspasos.h"

#include "core/Texto.h"
#include "db/Util.h"
#include "engine/TorbSQL.h"
#include "engine/documentos/Consultas.h"
#include "engine/documentos/EnvioDocumentos.h"
#include "link/Transport.h"

namespace vx::traspasos {
namespace {

// A transfer's lines in partida order. The article travels by name and the pedimento by its key;
// the pedimento is a left join, so it is null when the line has none.
const std::vector<std::string> kDet = {
    "select a.nombre, d.cantidad, d.recibido, d.costo, partida,pctje_dscto,costo_ent,",
    "  clave_articulo,d.notas, p.clave pedimento_id", "from orb_traspasos_det d",
    "  join articulos a on a.articulo_id=d.articulo_id", "  left join pedimentos p on p.pedimento_id=d.pedimento_id",
    "where d.orb_trasp_id=:id", "order by d.partida"};
// The discrete units of each line, in the order they were broken down, with their article, the kit
// they belong to and the unit's date.
const std::vector<std::string> kDis = {
    "select x.partida, a.nombre, x.unidades, x.confirmados, x.clave, x.tipo, r.fecha, j.nombre, x.partida_juego",
    "from orb_trasp_discretos x",
    "  join orb_traspasos_det d on d.orb_trasp_id = x.orb_trasp_id and d.partida=x.partida",
    "  join articulos         a on a.articulo_id = d.articulo_id",
    "  left join articulos    j on j.articulo_id = x.juego_id",
    "  left join articulos_discretos r on r.art_discreto_id=x.art_discreto_id", "where x.orb_trasp_id = :id",
    "order by desglose_trasp_id"};
// Only a sending transfer (tipo 'S') that is still pending ('P') becomes 'E'. Running it again on
// an already-sent transfer changes nothing.
const std::vector<std::string> kUpd = {"UPDATE orb_traspasos", "SET estatus = 'E'", "WHERE orb_trasp_id = :id",
                                       "  and estatus = 'P'", "  and tipo = 'S'"};
// The requisitions a transfer serves, by both folios, since ids differ between databases.
const std::vector<std::string> kReq = {"select r.folio , t.folio, d.fecha", "from orb_req_transp d",
                                       "  JOIN orb_requerimientos r on r.orb_req_id = d.orb_req_id",
                                       "  JOIN orb_traspasos t on t.orb_trasp_id = d.orb_trasp_id",
                                       "WHERE d.orb_trasp_id = :id"};
const std::vector<std::string> kJgo = {
    "SELECT j.partida, a.nombre juego_id, c.nombre articulo_id, clave, unidades, orden, costo",
    "FROM vx_trasp_juegos j", "  join articulos a on a.articulo_id=j.juego_id",
    "  join articulos c on c.articulo_id=j.articulo_id", "WHERE orb_trasp_id = :orb_tra_id"};
// Registered only where DOCTOS_TR exists, since this query joins it.
const std::vector<std::string> kCer = {"select c.xml, c.uuid, t.folio, c.cancelado", "from vx_certificados c",
                                       "  join doctos_tr t on t.docto_tr_id=c.docto_tr_id",
                                       "where c.orb_trasp_id=:id"};

std::vector<ConsultaDetalle> detalles(TorbSQL& m) {
    std::vector<ConsultaDetalle> d{{"DET", uneLineas(kDet)}, {"DIS", uneLineas(kDis)}};
    // Only the sending branch marks its transfer sent: at head office the
    // change would be queued back to the origin as if it were news, and
    // overwrite what the origin changed meanwhile.
    if (!m.fOrigenExcluido) d.push_back({"UPD", uneLineas(kUpd)});
    d.push_back({"REQ", uneLineas(kReq)});
    d.push_back({"JGO", uneLineas(kJgo)});
    if (m.ExisteTabla("DOCTOS_TR")) d.push_back({"CER", uneLineas(kCer)});
    return d;
}

// Reads the queue entries for table 1001. The first column is the queue order that ORDER BY 1
// sorts on. The cost centre travels by name, and its left join keeps transfers that have none.
const std::vector<std::string> kTraspasos = {
    "SELECT xx.vexlor_orden, xx.d_tipo, orb_trasp_id, origen, destino, folio, folio_recepcion, e.tipo, estatus,",
    "  e.fecha, e.observaciones, f_alta, u_alta, f_modifica, u_modifica, f_cancela, u_cancela, xx.orb_origen,tipo_docto,",
    "  c.nombre,d_nombre1,Cons_trasp,total_impuestos,dscto_importe,tipo_dscto,dscto_pctje, f_entrada, folio_cm",
    "FROM orb_sync_id xx", "  join orb_traspasos e on xx.id=e.orb_trasp_id and xx.tabla_id=1001",
    "  left join centros_costo c on e.centro_costo_id=c.centro_costo_id"};

}  // namespace

// Opens the query, then sends its whole result, passing anotaFilas for the table's id.
void enviaCola(TorbSQL& m, fb::Statement& q, int idTabla) {
    m.eTsp->OpenQuery(q, true);
    m.eTsp->enviaQuery(&q, 0, 0, true, m.anotaFilas(idTabla));
}

// There are three cases. At head office, or at a branch with no local list that does not
// concentrate, only transfers touching iSucursal are sent: for 7 with conPrevio the filter is
// "WHERE (e.destino=7 or e.origen=7 or xx.id2=7)". A concentrating server sends all transfers.
// Otherwise the local list of branches is used.
std::string filtroSucursales(TorbSQL& m, int iSucursal, bool conPrevio) {
    const std::string previo = conPrevio ? " or xx.id2=" : "";
    // Head office routes each transfer to the branches at its two ends only.
    if (m.fOrigenExcluido || (!m.fServerConcentra && m.SucursalesStr.empty())) {
        const std::string s = std::to_string(iSucursal);
        return "WHERE (e.destino=" + s + " or e.origen=" + s + (conPrevio ? previo + s : "") + ")";
    }
    if (m.fServerConcentra) return "WHERE 1=1";
    // Whole numbers this database wrote itself (SucursalesLocales).
    const std::string l = m.SucursalesStr;
    return "WHERE (e.destino in (" + l + ") or e.origen in (" + l + ")" + (conPrevio ? " or xx.id2 in (" + l + ")" : "") + ")";
}

void enviaTraspasos(TorbSQL& m, int iSucursal) {
    m.Log("Enviando Traspasos");
    estatus(m, "Enviando Traspasos");
    if (!m.eTsp) return;
    // paso records the last step reached, for the log: 1 while registering details, 10 while
    // building the query, 20 while sending, 25 when done. A failure is logged and marks the
    // connection lost instead of propagating.
    int paso = 1;
    try {
        m.TStart();
        registraDetalles(m, detalles(m));
        paso = 10;
        auto q = m.creaQueryTemporal(false, "qTraspasos");
        std::string sql = uneLineas(kTraspasos) + "\r\n" + filtroSucursales(m, iSucursal, true) + "\r\n" +
                          m.condicionesCola(iSucursal, kIdTraspasos) + "ORDER BY 1";
        q->setSQL(sql);
        paso = 20;
        enviaCola(m, *q, kIdTraspasos);
        paso = 25;
    } catch (const std::exception& e) {
        m.Log("TspErr Lv=" + std::to_string(paso) + ": " + TraduceError(e.what()));
        m.fConectado = false;
    }
}

// Runs DET, DIS, UPD and REQ in that order, each bound to the transfer's id. UPD is executed
// locally; the other three are sent.
void enviaDetTraspaso(TorbSQL& m, int id) {
    if (!m.eTsp) return;
    m.TStart();
    for (const auto* lineas : {&kDet, &kDis, &kUpd, &kReq}) {
        auto q = m.creaQueryTemporal(false, "qDetTrasp");
        q->setSQL(*lineas);
        q->param("id").setInt(id);
        if (lineas == &kUpd) q->exec();
        else m.eTsp->enviaQuery(q.get(), 0, 0, false);
    }
}

// Runs the statement in its own transaction and commits at once, so the mark stays even if a later
// step fails.
void marcaEnviado(TorbSQL& m, const std::vector<std::string>& sql, int id) {
    auto q = m.creaQueryTemporal(false, "qMarcaEnviado");
    q->setSQL(sql);
    m.TStart();
    q->param("id").setInt(id);
    q->exec();
    m.TCommit();
}

// The same conditions as kUpd, so only a pending sending transfer changes.
void marcaTraspaso(TorbSQL& m, int id) {
    marcaEnviado(m, {"UPDATE orb_traspasos", "SET estatus = 'E'", "WHERE orb_trasp_id = :id and estatus='P' and tipo='S'"}, id);
}

// Sends the clarification queue (table 1007) with each one's transfer origin and folio. The branch
// filter leaves out the xx.id2 clause.
void enviaAclaraciones(TorbSQL& m, int iSucursal) {
    estatus(m, "Enviando Aclaraciones");
    m.Log("Enviando: ACLARACIONES");
    if (!m.eTsp) return;
    m.TStart();
    auto q = m.creaQueryTemporal(false, "qAclaraciones");
    q->setSQL(uneLineas({"SELECT xx.vexlor_orden, e.origen, e.folio, a.u_alta, a.f_alta, a.nota, a.estatus, a.sucursal_id, "
                         "xx.orb_origen",
                         "FROM orb_traspasos_aclaracion a", "  join orb_traspasos e on e.orb_trasp_id=a.orb_trasp_id",
                         "  join orb_sync_id xx on xx.tabla_id=1007 and xx.id=a.orb_trasp_aclara_id"}) +
              "\r\n" + filtroSucursales(m, iSucursal, false) + "\r\n" +
              m.condicionesCola(iSucursal, kIdAclaraciones) + "order by 1");
    enviaCola(m, *q, kIdAclaraciones);
}

}  // namespace vx::traspasos
