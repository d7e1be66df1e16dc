#pragma once
// "VexlorCliente --reinicia-marcas [TABLA]": forgets the marks head office
// acknowledged to this branch (of one table, by id or name, or of all), so
// the next passes send those tables' queued changes again.
#include <string>

#include "core/Bitacora.h"

namespace vx {

// Works on the configured company as the replication user; 0 when done.
int reiniciaMarcasSucursal(const std::string& tabla, Bitacora& log);

}  // namespace vx
