#pragma once
// Head office's database from the command line: the replication structure
// (stamped as the server's, every capture trigger active, no replication
// user: the server works as its own user) and the branches it serves.
#include <string>

#include "core/Bitacora.h"
#include "servidor/AjustesServidor.h"

namespace vx::servidor {

// As the administrator `administrador` (password as for the client's
// installer); the server's own user gets the ERP role. 0 when done.
int instalaServidor(const AjustesServidor& ajustes, const std::string& administrador, Bitacora& log);

// True when head office's database opens with the server's settings and has
// the replication structure of this version; else `mensaje` says what to do.
bool baseServidorLista(const AjustesServidor& ajustes, std::string& mensaje);

// Registers (or renames) branch `id` at head office, active; 0 when done.
int altaSucursal(const AjustesServidor& ajustes, int id, const std::string& nombre, Bitacora& log);

}  // namespace vx::servidor
