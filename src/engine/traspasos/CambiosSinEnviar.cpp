/*
 * Checks with a single query whether orb_sync_id holds a queued change of the row above the
 * branch's acknowledged mark for that table. Head office and non-positive ids answer false without
 * querying.
 */
#include "engine/traspasos/CambiosSinEnviar.h"

#include "engine/TorbSQL.h"
#include "engine/documentos/Consultas.h"

namespace vx::traspasos {

bool tieneCambioSinEnviar(TorbSQL& m, int iSucursal, int tabla, int id) {
    if (m.fOrigenExcluido || id <= 0) return false;
    fb::Statement& q = sentencia(m, {"SELECT first 1 1", "FROM orb_sync_id",
                                     "WHERE tabla_id = :tabla and id = :id and vexlor_orden > :marca"});
    q.param("tabla").setInt(tabla);
    q.param("id").setInt(id);
    q.param("marca").setInt(m.getMaxTabla(iSucursal, tabla));
    return primerId(q) > 0;
}

}  // namespace vx::traspasos
