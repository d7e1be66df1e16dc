#include "worker/AplicadorCatalogo.h"

#include "engine/TorbSQL.h"

namespace vx {

int aplicaCatalogo(TorbSQL& sql, int sucursal, int id, const std::string& nombre, TablaMemoria& datos) {
    std::string tabla = nombre;
    if (id < 1000) {
        const auto t = sql.TablaReplicada(nombre, id);
        if (!t) {
            sql.Log("<> El servidor envió una tabla que no se replica: [" + nombre + "]");
            return -1;
        }
        tabla = t->nombre;
    }
    // Ids found for the previous table are not trusted for this one.
    sql.mFKdato.vacia();
    return sql.guardaDatos(id, tabla, datos, "", sucursal, true, -1, nullptr, "-", 0);
}

}  // namespace vx
