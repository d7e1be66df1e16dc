#pragma once
// A branch's catalogue against head office's, by business key: ids differ
// between databases, names do not.
#include <string>
#include <vector>

#include "db/fb/Conexion.h"

namespace vx::bench {

// The catalogue tables (and what the load changes) where the branch differs
// from head office; empty when they are equal.
std::vector<std::string> diferencias(fb::Database& oficina, fb::Database& sucursal);

}  // namespace vx::bench
