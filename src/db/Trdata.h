#pragma once
// The connection data module: the company database with its read and update
// transactions, the ERP's configuration database, and the routines that open
// them with the program's Spanish error texts.
#include <string>

#include "db/fb/Conexion.h"
#include "db/fb/Sentencia.h"

namespace vx {

class Trdata {
public:
    Trdata();
    Trdata(const Trdata&) = delete;
    Trdata& operator=(const Trdata&) = delete;

    fb::Database fbDB;      // the company database
    fb::Database fbConfig;  // the ERP's configuration database (System/Config.fdb)
    fb::Transaction TranView;       // tag 1, the server's defaults until a routine sets "read"
    fb::Transaction TranUPD;        // tag 2, write nowait read_committed rec_version
    fb::Transaction fbConfigTrans;  // reads and updates of the configuration database
    fb::Statement qConfig;          // on fbConfig, starts and commits by itself
    fb::Statement Query;            // on TranView
    fb::Statement QueryU;           // on TranUPD, starts and commits by itself
    fb::Statement qUpd;             // on TranUPD, starts by itself

    // Opens `db` (see ConectaBase); the dialogue flag is ignored.
    static bool Conectar(fb::Database& db, const std::string& proceso, std::string& msg, bool dialogo,
                         bool mismaDB, bool usuario);
};

// Opens `db`, giving it the current company path when `mismaDB`; with
// `usuario` as the replication user, otherwise with the parameters it has.
// Sets the process-wide failure kind; with `dialogo` shows the error in a
// message box. Returns false with the Spanish text in `msg` on failure.
bool ConectaBase(fb::Database& db, const std::string& proceso, std::string& msg, bool dialogo, bool mismaDB,
                 bool usuario);

// The replication engine's connection: ISO8859_1, the replication user with
// the ERP role. Returns false with the Spanish text in `msg`.
bool ConectaReplica(fb::Database& db, std::string& msg, bool mismaDB, bool info);

// Connection parameter lines of the replication user.
std::vector<std::string> parametrosUsuarioReplica();

}  // namespace vx
