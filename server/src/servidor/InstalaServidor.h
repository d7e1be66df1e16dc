#pragma once
// Head office's database from the command line: the replication structure
// (stamped as the server's, every capture trigger active, no replication
// user), the server's own least-privilege database user, and the branches it
// serves with their access keys.
#include <filesystem>
#include <string>

#include "core/Bitacora.h"
#include "db/fb/Conexion.h"
#include "servidor/AjustesServidor.h"

namespace vx::servidor {

// As the administrator `administrador` (password as for the client's
// installer). The server's own user (`usuarioBase`) is created when it does
// not exist, with a strong random password unless one is configured; the
// password goes to the settings file `archivo`. An existing user's password is
// never changed: when it is not configured the install stops and says so.
// The user gets the ERP role, and the server its certificate when it has
// none. 0 when done.
int instalaServidor(const AjustesServidor& ajustes, const std::filesystem::path& archivo,
                    const std::string& administrador, Bitacora& log);

// Connects `db` to head office's database as the server's own user.
void conectaBaseServidor(const AjustesServidor& ajustes, fb::Database& db);

// True when head office's database opens with the server's settings and has
// the replication structure of this version; else `mensaje` says what to do.
bool baseServidorLista(const AjustesServidor& ajustes, std::string& mensaje);

// Registers (or renames) branch `id` at head office, active, and issues its
// new access key (any earlier key stops working). The key is written to
// `salida` once and never logged. 0 when done.
int altaSucursal(const AjustesServidor& ajustes, int id, const std::string& nombre, Bitacora& log,
                 std::ostream& salida);

// Forgets the stored marks of branch `sucursal` at head office for one table
// (id or name) or all, saying which; 0 when done.
int reiniciaMarcas(const AjustesServidor& ajustes, int sucursal, const std::string& tabla, Bitacora& log);

}  // namespace vx::servidor
