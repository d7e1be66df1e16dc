#pragma once
// Whether the branch a transfer leaves holds a change of it that head office
// has not acknowledged yet. The origin's copy is not then rewritten by the
// other end's copy head office sends (it would take back the origin's edit,
// and the edit would never leave): the receive stops there unacknowledged,
// the pass sends the edit, head office keeps what the other end settled
// (statuses never go back, received quantities and the reception folio
// stay) and the copy comes again, with both, in the next pass. The
// receiving end needs no such wait: its receive keeps what it settled itself
// and takes the origin's edit.
namespace vx {
class TorbSQL;
}

namespace vx::traspasos {

// True at a branch (never at head office, which merges what both ends send)
// when table `tabla` has a queued change of row `id` above the branch's
// acknowledged mark.
bool tieneCambioSinEnviar(TorbSQL& m, int iSucursal, int tabla, int id);

}  // namespace vx::traspasos
