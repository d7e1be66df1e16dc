#pragma once
// A branch's catalogue against head office's, by business key: ids differ
// between databases, names do not. What to compare is read once from head
// office's catalogue; head office's side is read once per round.
#include <string>
#include <utility>
#include <vector>

#include "db/fb/Conexion.h"

namespace vx::bench {

class ComparacionCatalogo {
public:
    explicit ComparacionCatalogo(fb::Database& oficina);
    // Reads head office's side again (it changes while the network works).
    void actualiza();
    // The catalogue tables (and what the load changes) where the branch
    // differs; with `todas` false it stops at the first.
    std::vector<std::string> diferencias(fb::Database& sucursal, bool todas = true) const;

private:
    fb::Database& oficina_;
    std::vector<std::pair<std::string, std::string>> consultas_;  // what, statement
    std::vector<std::string> referencia_;                         // head office's result of each
};

}  // namespace vx::bench
