#pragma once
// The end of one received transfer, requisition or clarification: its
// transaction committed, or rolled back with the ids it found forgotten; a
// new transaction is ready for the next one either way.
namespace vx {
class TorbSQL;
}

namespace vx::traspasos {

void confirmaRecepcion(TorbSQL& m);
void revierteRecepcion(TorbSQL& m);

}  // namespace vx::traspasos
