#pragma once
// The corrections the engine applies on top of the system tables, for tables
// whose real keys and references the ERP does not declare.
#include <string_view>
#include <vector>

namespace vx::reglas {

// A reference known without the system tables. `destino` empty: the same
// column name as `campo`; `requiere`: a table that must exist for it to count.
struct ReferenciaFija {
    std::string_view campo;
    std::string_view tabla;
    std::string_view destino = {};
    std::string_view requiere = {};
};

// The fixed unique key of a table, or null when the system tables decide. A
// table may have an empty fixed key (it has none).
const std::vector<std::string_view>* llaveUnicaFija(std::string_view tabla);

// The fixed primary key of a table the ERP declares none for, or null.
const std::vector<std::string_view>* llavePrimariaFija(std::string_view tabla);

// Tables whose references are all fixed (the system tables are not asked),
// or null.
const std::vector<ReferenciaFija>* referenciasFijas(std::string_view tabla);

// References added after the declared ones: the table's entry of the first
// group, then its entry of the second.
std::vector<ReferenciaFija> referenciasAgregadas(std::string_view tabla);

// Columns never replicated for the table. `sinContables`: the accounting
// columns of the catalogue tables are left out too.
bool columnaExcluida(std::string_view tabla, std::string_view columna, bool sinContables);

}  // namespace vx::reglas
