#pragma once
// What the database's own catalogue says about the references to articles:
// the (table, column) pairs of base tables that hold an article id, and the
// unique keys a moved row could collide on.
#include <string>
#include <vector>

#include "db/fb/Conexion.h"

namespace vx::fusion {

struct ReferenciaArticulo {
    std::string tabla;
    std::string columna;
};

// Every column named ARTICULO_ID and every foreign-key column that refers to
// ARTICULOS, of base tables only (no views, system or temporary tables), in
// table and column order.
std::vector<ReferenciaArticulo> referenciasArticulo(fb::Transaction& t);

// For each active unique index of `tabla` that holds `columna`: its other
// columns in index order (empty when the column alone is the key).
std::vector<std::vector<std::string>> llavesConColumna(fb::Transaction& t, const std::string& tabla,
                                                       const std::string& columna);

}  // namespace vx::fusion
