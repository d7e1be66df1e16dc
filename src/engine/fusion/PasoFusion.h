#pragma once
// Moves the rows of one table that refer to a duplicate article onto the
// surviving article. Where a unique key holds the column, row by row: a row
// whose key the survivor already has is folded into the survivor's row (its
// totals added, the later of its dates kept, the rows that hang from it moved
// over) and then deleted on its own; every other row takes the survivor's id.
// Without such a key, one statement moves them all.
#include <string>
#include <vector>

#include "db/fb/Conexion.h"
#include "engine/fusion/ReferenciasArticulo.h"

namespace vx::fusion {

struct ReglaFusion {
    // The other columns of each unique key that holds the article column.
    std::vector<std::vector<std::string>> llaves;
    // Added into the survivor's row when both have one.
    std::vector<std::string> sumas;
    // The survivor's row keeps the later of both values.
    std::vector<std::string> mayores;
    // The row's own id and the (table, column) pairs that point at it by that
    // id: they follow the row into the survivor's when it is folded.
    std::string id;
    std::vector<ReferenciaArticulo> hijas;
};

// The rule of a (table, column) pair: the unique keys from the catalogue,
// plus what the tables with totals of their own add (monthly balances, stock
// totals, physical counts, purchase prices).
ReglaFusion reglaPara(fb::Transaction& t, const ReferenciaArticulo& ref);

class PasoFusion {
public:
    PasoFusion(fb::Transaction& t, ReferenciaArticulo ref, ReglaFusion regla);
    void mueve(int superviviente, int duplicado);

private:
    std::vector<std::string> filasDe(int duplicado);
    std::string filaEnConflicto(const std::string& fila, int superviviente);
    void funde(const std::string& fila, const std::string& destino);
    void ejecuta(const std::string& sql, const std::vector<std::string>& llaves, int articulo = 0);

    fb::Transaction& t_;
    ReferenciaArticulo ref_;
    ReglaFusion regla_;
    std::string tabla_, columna_;  // quoted
};

}  // namespace vx::fusion
