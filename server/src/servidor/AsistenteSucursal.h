#pragma once
// What the configuration wizard of a branch asks head office, once the
// branch has proved the access key and instead of announcing itself:
//   branch -> "DATOSEMP"
//   server -> "DATOSEMP" [server version, head office's database]
//   branch -> "SYNCSS"            (or "FIN")
//   server -> dataset of the branches: id, nombre, estatus, tipo, f_alta
//   branch -> "FIN"
// The connection then ends; no pass runs.
#include <string>

#include "core/Bitacora.h"
#include "db/fb/Conexion.h"
#include "link/Transport.h"

namespace vx::servidor {

inline constexpr const char* kPalabraDatosEmpresa = "DATOSEMP";
inline constexpr const char* kPalabraSucursales = "SYNCSS";

// Answers the wizard on `transporte` with the branches of `db` (connected).
void atiendeAsistente(TTransport& transporte, fb::Database& db, Bitacora& log);

}  // namespace vx::servidor
