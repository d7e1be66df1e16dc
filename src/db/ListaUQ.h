#pragma once
// TListaUQ: prepared statements registered by table name (case-insensitive,
// one per name). The registry does not own the statements.
#include <map>
#include <string>
#include <string_view>

#include "db/fb/Sentencia.h"

namespace vx {

class TListaUQ {
public:
    struct MenorSinMayusculas {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using Lista = std::map<std::string, fb::Statement*, MenorSinMayusculas>;

    // Registers `Query` under `tabla`, replacing an earlier one. `PrepareQ`
    // changes nothing: callers prepare their statements themselves.
    void addUQ(const std::string& tabla, fb::Statement* Query, bool PrepareQ = false);
    // The statement registered under `tabla`, or none.
    fb::Statement* getUQ(std::string_view tabla) const;
    void clear() { Lista_.clear(); }
    std::size_t size() const { return Lista_.size(); }
    Lista::const_iterator begin() const { return Lista_.begin(); }
    Lista::const_iterator end() const { return Lista_.end(); }

private:
    Lista Lista_;
};

}  // namespace vx
