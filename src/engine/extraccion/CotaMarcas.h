#pragma once
// The highest mark this side sent for each table during one connection: the
// marks of the rows it sent and those of the table list it offered. The peer
// acknowledges a mark it applied, so a mark above the bound was never sent:
// a faulty or forged acknowledgement that would stop the table for good.
#include <cstdint>
#include <map>
#include <optional>

namespace vx {

class CotaMarcas {
public:
    void anota(std::int64_t tabla, std::int64_t marca) {
        auto [it, nueva] = cotas_.try_emplace(tabla, marca);
        if (!nueva && marca > it->second) it->second = marca;
    }
    // The bound of the table; none when nothing of it was sent.
    std::optional<std::int64_t> cota(std::int64_t tabla) const {
        const auto it = cotas_.find(tabla);
        return it == cotas_.end() ? std::nullopt : std::optional(it->second);
    }
    bool admite(std::int64_t tabla, std::int64_t marca) const {
        const auto c = cota(tabla);
        return c && marca <= *c;
    }

private:
    std::map<std::int64_t, std::int64_t> cotas_;
};

}  // namespace vx
