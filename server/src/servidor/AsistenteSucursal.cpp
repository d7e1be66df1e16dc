/*
 * Answers a branch's configuration wizard: it sends the version and the database file name, then,
 * only if the branch asks with SYNCSS, streams the branch list from a read-only transaction and
 * waits for the closing word.
 */
#include "servidor/AsistenteSucursal.h"

#include "core/Version.h"
#include "db/fb/Sentencia.h"

namespace vx::servidor {

void atiendeAsistente(TTransport& transporte, fb::Database& db, Bitacora& log) {
    log.Log("Asistente de configuración: datos del servidor");
    // When there is no '/', npos + 1 wraps to 0, so the whole name is sent.
    std::vector<std::string> datos{kVersionPrograma, "Base de datos: " + db.fileName.substr(db.fileName.rfind('/') + 1)};
    transporte.enviaStr(kPalabraDatosEmpresa, datos);
    if (transporte.leeString() != kPalabraSucursales) return;
    fb::Transaction lectura(db, {"read", "read_committed", "rec_version"});
    fb::Statement q(lectura, "qSucursalesAsistente");
    q.setSQL({"select sucursal_id id, nombre, estatus, tipo, fecha_alta f_alta", "from orb_sync_sucursales",
              "order by nombre"});
    transporte.enviaQuery(&q, 0, 0, false);
    q.close();
    lectura.commit();
    transporte.leeString();
}

}  // namespace vx::servidor
