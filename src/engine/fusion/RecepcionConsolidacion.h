#pragma once
// The consolidation requests head office sends (table 2003): each row names
// the article a group of duplicates becomes and the group's members, one
// name per line. The members this database has are merged into the first of
// them (FusionArticulos), one group per transaction, and the row's mark is
// reported once the group is merged or there is nothing to merge here; a
// group that fails is rolled back and comes again in the next pass.
#include <string>
#include <vector>

#include "link/TablaMemoria.h"

namespace vx {

class TorbSQL;

class RecepcionConsolidacion {
public:
    static constexpr int kIdConsolidacion = 2003;

    RecepcionConsolidacion(TorbSQL& sql, int sucursal) : sql_(sql), sucursal_(sucursal) {}
    void recibe(TablaMemoria& datos);

private:
    // True when the row is done: merged, or nothing to merge.
    bool consolida(const std::string& nombre, const std::vector<std::string>& miembros);

    TorbSQL& sql_;
    int sucursal_;
};

}  // namespace vx
