#include "services/CalcExistCliente.h"

#include "db/Trdata.h"

namespace vx {

TCalcExistencias::TCalcExistencias(Bitacora* log) : fmainLog(log) {}

void TCalcExistencias::inicia(std::function<void()> alTerminar) {
    hilo_.inicia([this] { Execute(); }, std::move(alTerminar));
}

void TCalcExistencias::Execute() {
    Trdata dm;
    std::string msg;
    // The current company database as the replication user. A failure ends
    // the run without a line: the controller's own connection reports the
    // database's state, and this thread leaves the process-wide failure kind,
    // which decides the controller's retries, alone.
    if (!ConectaReplica(dm.fbDB, msg, true, true)) return;
    try {
        fb::Statement& q = dm.qUpd;
        q.setSQL({"SELECT e.cantidad,a.nombre", "FROM ORB_CALC_EXISTENCIAS E",
                  "  left join almacenes a on a.almacen_id=e.alm_id"});
        for (q.exec(); !q.eof(); q.next()) {
            const int cantidad = q.field(0u).asInt();
            if (cantidad <= 0) continue;
            const std::string almacen = q.field(1u).isNull() ? std::string() : q.field(1u).asString();
            Log("\r\nExistencias actualizadas: " + std::to_string(cantidad) + (almacen.empty() ? "" : " en " + almacen));
        }
        q.close();
        dm.TranUPD.commit();
    } catch (const std::exception& e) {
        try {
            if (dm.TranUPD.active()) dm.TranUPD.rollback();
        } catch (const std::exception&) {
        }
        Log(std::string("Error al calcular las existencias: ") + e.what());
    }
}

}  // namespace vx
