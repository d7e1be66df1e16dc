#pragma once
// A connection to a company database as its administrator, for what the
// replication user may not do (structure upgrades, switching capture
// triggers), with the password the server sent under the program's cipher.
#include <string>
#include <string_view>
#include <vector>

#include "core/Secreto.h"
#include "db/fb/Conexion.h"

namespace vx {

// Connects `db` to `ruta` as the administrator; false (with the reason in
// `error` when it is not a refused login) when the server refuses it.
bool conectaAdministrador(fb::Database& db, const std::string& ruta, const std::string& administrador,
                          const Secreto& password, std::string& error);

// The administrator's password from the first line of a parameter block
// (program's cipher); empty when there is none or it does not decipher.
Secreto descifraPassword(const std::vector<std::string>& prm);

}  // namespace vx
