#pragma once
// Upgrades of the branch table: the one-time migration that adds the branch
// kind, and the rule that keeps exactly one principal branch, the one the
// root setting "Sucursal" names.
#include "db/fb/Conexion.h"

namespace vx::esquema {

// True when ORB_SYNC_SUCURSALES still lacks its TIPO column.
bool faltaTipoSucursal(fb::Database& db);

// Adds TIPO, MSP_VERSION and AUTORIZACION; every branch becomes 'N' and those
// marked "Sucursal local" in the older settings layout 'L'. Committed.
void migraSucursales(fb::Database& db);

// Makes the branch named by "Sucursal" the only principal ('P'). A missing or
// non-numeric setting leaves the branches as they are. Committed.
void fijaSucursalPrincipal(fb::Database& db);

}  // namespace vx::esquema
