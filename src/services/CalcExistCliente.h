#pragma once
// TCalcExistencias: one stock calculation on a thread and a database
// connection of its own. The procedure ORB_CALC_EXISTENCIAS writes only the
// per-branch totals that changed and queues each of them (table 1004) for the
// replication worker; the run logs how many changed in each warehouse.
#include <functional>

#include "core/Bitacora.h"
#include "services/HiloServicio.h"

namespace vx {

class TCalcExistencias {
public:
    explicit TCalcExistencias(Bitacora* fmainLog);
    TCalcExistencias(const TCalcExistencias&) = delete;
    TCalcExistencias& operator=(const TCalcExistencias&) = delete;

    // Runs `Execute` on the object's thread; `alTerminar` is called from that
    // thread when the run is over.
    void inicia(std::function<void()> alTerminar);
    bool terminado() const { return hilo_.terminado(); }

    // One run on the calling thread, on the current company database as the
    // replication user; never throws.
    void Execute();

private:
    void Log(const std::string& texto) { registra(fmainLog, texto); }

    Bitacora* fmainLog;
    HiloServicio hilo_;
};

}  // namespace vx
