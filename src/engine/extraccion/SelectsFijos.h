#pragma once
// The statements of the tables whose shape is fixed rather than read from the
// system tables: additional data (table 63), whose owner may be an article, a
// client or a supplier, and prices mapped to the branch's price lists (263).
#include <cstdint>
#include <optional>
#include <string>

namespace vx {

// The queue rows a change extraction reads: marks above the acknowledged one
// and up to the watermark, and, when `origenExcluido` is set, only changes
// that did not come from that branch (its id or its id negated).
struct RangoMarcas {
    std::int64_t minima = 0;
    std::int64_t segura = 0;
    std::optional<int> origenExcluido;
    std::string condiciones(bool siempreMinima) const;
};

// Queued changes of DATOS_ADICIONALES, one selection per owner table, in mark
// order. A deletion belongs to the owner its queue row captured.
std::string selectCambiosDatosAdicionales(const RangoMarcas& marcas);

// Every row of DATOS_ADICIONALES with its owner's name.
std::string selectTodosDatosAdicionales();

// Queued changes of PRECIOS_ARTICULOS with the price lists under the names the
// branch knows them by (ORB_PRECIOS_SUC); `markup` when the table has it.
std::string selectCambiosPreciosSucursal(int sucursal, const RangoMarcas& marcas, bool markup);

}  // namespace vx
