#pragma once
// One consolidation group as head office and the branches run it: the
// members are article names, the ones this database has are merged into the
// first of them, which takes the group's name.
#include <string>
#include <vector>

#include "core/Bitacora.h"
#include "db/fb/Conexion.h"

namespace vx::fusion {

// The local ids of the members this database has, each once, in list order
// (logged "  + [name] ").
std::vector<int> articulosPresentes(fb::Transaction& t, const std::vector<std::string>& miembros, Bitacora* log);

// Runs the group in `t`: true when it was merged or this database has at most
// one of its members; false when the merge failed (the caller rolls back).
bool consolidaGrupo(fb::Transaction& t, const std::string& nombre, const std::vector<std::string>& miembros,
                    Bitacora* log);

}  // namespace vx::fusion
