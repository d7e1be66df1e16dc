#pragma once
// The seed rows of replication and the repairs of older versions' data, the
// last step of every upgrade.
#include <functional>
#include <string>

#include "db/fb/Conexion.h"

namespace vx::esquema {

// Writes the groups that are missing (a group's order changed at a site
// stays), every ORB_SYNC_TABLAS row of the catalogue (its eight seeded
// columns restored, ENVIA, RECIBE and the rest as the site left them), then
// runs the repairs. A repair that fails is told to `aviso` and skipped; a
// lock conflict throws, because other users hold the tables.
void insertaDatos(fb::Database& db, const std::function<void(const std::string&)>& aviso = {});

}  // namespace vx::esquema
