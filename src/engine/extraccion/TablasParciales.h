#pragma once
// Partial tables: tables whose catalogue row says the branches keep a value of
// their own for some rows (table vx_tablas_sucursal). For a few table ids one
// column is sent computed from that value instead of read from the row.
#include <optional>
#include <string>

namespace vx {

struct ColumnaParcial {
    std::string columna;    // the column it replaces
    std::string expresion;  // what is sent in its place
    std::string union_;     // the join of the branch's own row (alias zz)
};

// The replacement for table id `id` (`nuevosAuto`: the catalogue's
// tipo_sync_nuevos is "S"); the table's rows carry alias `alias` and
// `llave` is their first primary-key column, quoted. None when the id has no
// per-branch column.
std::optional<ColumnaParcial> columnaParcial(int id, bool nuevosAuto, const std::string& alias,
                                             const std::string& llave, int sucursal);

}  // namespace vx
