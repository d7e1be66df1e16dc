#pragma once
// TPurgeSync: the maintenance run that removes old rows of the change queue
// and old daily log files, on a thread and a database connection of its own,
// so that neither the controller nor the replication worker waits for it.
// Queue rows go only when they are older than the "dias_cola_replicación"
// setting and every active branch this database talks to has acknowledged
// them: a branch that stays offline longer than the purge age keeps its
// unsent changes, an inactive or removed branch holds nothing, and the rows
// of a table that no active branch acknowledges and this database does not
// send go at that age.
#include <filesystem>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Bitacora.h"
#include "db/fb/Conexion.h"
#include "db/fb/Sentencia.h"
#include "services/HiloServicio.h"

namespace vx {

class TPurgeSync {
public:
    // Settings of "Vexlor"/"Config_Cliente": defaults and bounds (days).
    static constexpr int kDiasColaPorOmision = 21;
    static constexpr int kDiasLogsPorOmision = 25;
    static constexpr int kDiasMinimos = 10;
    static constexpr int kDiasMaximos = 90;

    // `baseDatos`: the company database file as the controller opened it;
    // `carpetaLogs`: the folder of the daily log files (empty: "logs" in the
    // data folder).
    TPurgeSync(std::string baseDatos, Bitacora* fLocalLog, std::filesystem::path carpetaLogs = {});
    TPurgeSync(const TPurgeSync&) = delete;
    TPurgeSync& operator=(const TPurgeSync&) = delete;

    // Runs `Execute` on the object's thread; `alTerminar` is called from that
    // thread when the run is over.
    void inicia(std::function<void()> alTerminar);
    bool terminado() const { return hilo_.terminado(); }

    // One run on the calling thread; never throws.
    void Execute();

private:
    struct Limite {
        int tabla;
        std::string nombre;
        std::int64_t marca;  // the highest mark that may go
    };
    bool conecta();
    std::vector<Limite> limitesDePurga(int dias);
    int carpetaAjustes();
    int leeDias(const std::string& nombre, int defecto);
    void depuraCola();
    void depuraLogs();
    void Log(const std::string& texto) { registra(fLocalLog, texto); }

    Bitacora* fLocalLog;
    std::filesystem::path carpetaLogs_;
    fb::Database db;
    fb::Transaction fb;
    fb::Statement QueryU;
    int idF = -1;
    HiloServicio hilo_;  // last: joined before the members it uses go
};

}  // namespace vx
