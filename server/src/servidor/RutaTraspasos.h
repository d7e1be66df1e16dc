#pragma once
// Head office's part in transfers and requisitions between branches: what a branch sends is
// applied into head office's database as that branch (its clarifications
// too), so the capture queues it; each branch is then offered only the
// transfers it is one end of, never what came from itself, and its
// acknowledgements ("TRMAX", "MAX") move its own marks only.
#include <string>
#include <vector>

#include "core/Bitacora.h"
#include "engine/TorbSQL.h"
#include "link/TablaMemoria.h"

namespace vx::servidor {

class RutaTraspasos {
public:
    RutaTraspasos(TorbSQL& sql, int sucursal) : sql_(sql), sucursal_(sucursal) {}

    // "ENVIA" of a family routed between branches (kFamiliasEntreSucursales):
    // what head office holds for the branch.
    void envia(int id);
    // The branch's rows of such a family, applied one by one.
    void recibe(int id, TablaMemoria& datos);
    // The branch's "TRMAX" or "REQMAX": branch, table, mark, head office's
    // id, line count; the mark is stored for that branch.
    void marca(const std::vector<std::string>& prm, Bitacora& bitacora);

private:
    TorbSQL& sql_;
    int sucursal_;
};

}  // namespace vx::servidor
