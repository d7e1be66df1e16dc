#pragma once
// The acknowledgements a branch gives of each transfer ("TRMAX") or
// requisition ("REQMAX") head office sent it: only the branch's own mark of
// the family moves; head office's copy is not the sender's, so it is not
// marked as sent.
#include <string>
#include <vector>

#include "core/Bitacora.h"
#include "engine/TorbSQL.h"

namespace vx::servidor {

class RutaTraspasos {
public:
    RutaTraspasos(TorbSQL& sql, int sucursal) : sql_(sql), sucursal_(sucursal) {}

    // The branch's "TRMAX" or "REQMAX": branch, table, mark, head office's
    // id, line count; the mark is stored for that branch.
    void marca(const std::vector<std::string>& prm, Bitacora& bitacora);

private:
    TorbSQL& sql_;
    int sucursal_;
};

}  // namespace vx::servidor
