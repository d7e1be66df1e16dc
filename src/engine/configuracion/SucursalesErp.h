#pragma once
// The ERP's own branches (its branch administrator, table SUCURSALES), by
// which the series frame filters and writes the folios that the ERP keeps
// per branch. An ERP without per-branch concept folios (no table
// FOLIOS_CONCEPTOS) or without branches has none.
#include <cstdint>
#include <string>
#include <vector>

#include "db/fb/Conexion.h"

namespace vx::configuracion {

struct SucursalErp {
    std::int64_t id = 0;
    std::string nombre;
    bool matriz = false;
};

// The branches ordered by name.
std::vector<SucursalErp> sucursalesErp(fb::Database& db, fb::Transaction& t);

// The branch proposed at first: the last head-office branch, else the first.
std::size_t sucursalPropuesta(const std::vector<SucursalErp>& sucursales);

}  // namespace vx::configuracion
