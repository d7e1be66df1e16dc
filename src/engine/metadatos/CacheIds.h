#pragma once
// The local id found for a table's key values (the engine's mFKdato): the
// apply looks references up here before asking the database. Bounded: it is
// emptied when it grows past its limit.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace vx {

class CacheIds {
public:
    static constexpr std::size_t kLimite = 2500;

    std::optional<int> busca(const std::string& tabla, const std::string& dato) const;
    // Records the id; when the cache already holds more than kLimite entries
    // it is emptied first.
    void agrega(const std::string& tabla, const std::string& dato, int id);
    void vacia() { ids_.clear(); }
    std::size_t size() const { return ids_.size(); }

private:
    std::map<std::pair<std::string, std::string>, int> ids_;
};

}  // namespace vx
