#pragma once
// Whether a company database can be used for replication: the structure's
// version stamp, the branches, and the Firebird versions.
#include <string>

#include "db/fb/Conexion.h"

namespace vx::esquema {

// The version of the replication structure this program installs.
inline constexpr const char* kVersionEstructura = "000908";

// 0 usable; 1 no branches; 2 the structure needs the upgrade; 3 no active
// principal branch; 4 the structure is newer than this program; 5 the
// Firebird server is older than 3.0; 6 the client library bundled with the
// program does not match the server. `mensaje` gets the reason; with 0 it
// names the procedures and triggers that could not be installed, if any.
int VerificaBase(fb::Database& db, std::string& mensaje);

// Head office's database: 0 ready; 2 the structure is missing or older (it
// needs "--instalar"); 4 it is newer than this program. `mensaje` says so.
int VerificaBaseServidor(fb::Database& db, std::string& mensaje);

// The root value `nombre` of the settings tree ("Cliente_DB", "Server_DB"):
// the structure version it stamps, empty when there is none.
std::string selloEstructura(fb::Database& db, const std::string& nombre);

// True when the table exists in the database of `db`. Positive answers are
// remembered for the process, per database; a "no" is asked again.
bool TablaExiste(fb::Database& db, const std::string& tabla);

// The version of the client library file bundled in `carpeta` ("3.0.11"),
// empty when there is none.
std::string versionClienteEmpaquetado(const std::string& carpeta);

}  // namespace vx::esquema
