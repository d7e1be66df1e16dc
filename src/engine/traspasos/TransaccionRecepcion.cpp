/*
 * Ends one received item's transaction. It commits or rolls back, then calls asegura so the next
 * item has a transaction. Rollback also empties mFKdato and only logs database errors.
 */
#include "engine/traspasos/TransaccionRecepcion.h"

#include "db/Util.h"
#include "engine/TorbSQL.h"

namespace vx::traspasos {

void confirmaRecepcion(TorbSQL& m) {
    fb::Transaction& t = m.transaccionAplicacion();
    if (t.active()) t.commit();
    t.asegura();
}

void revierteRecepcion(TorbSQL& m) {
    m.mFKdato.vacia();
    try {
        fb::Transaction& t = m.transaccionAplicacion();
        if (t.active()) t.rollback();
        t.asegura();
    } catch (const fb::Error& e) {
        m.Log(TraduceError(e.what()));
    }
}

}  // namespace vx::traspasos
