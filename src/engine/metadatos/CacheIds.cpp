/*
 * Maps a table and key value pair to a local id; an add past kLimite entries drops them all, so a
 * later lookup may miss.
 */
#include "engine/metadatos/CacheIds.h"

namespace vx {

std::optional<int> CacheIds::busca(const std::string& tabla, const std::string& dato) const {
    const auto it = ids_.find({tabla, dato});
    if (it == ids_.end()) return std::nullopt;
    return it->second;
}

void CacheIds::agrega(const std::string& tabla, const std::string& dato, int id) {
    if (ids_.size() > kLimite) ids_.clear();
    ids_.insert_or_assign({tabla, dato}, id);
}

}  // namespace vx
