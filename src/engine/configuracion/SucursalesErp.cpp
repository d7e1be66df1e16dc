/*
 * Lists the ERP's branches for the series frame and picks the one to propose first.
 */
#include "engine/configuracion/SucursalesErp.h"

#include "db/fb/Sentencia.h"
#include "schema/VerificaBase.h"

namespace vx::configuracion {

std::vector<SucursalErp> sucursalesErp(fb::Database& db, fb::Transaction& t) {
    std::vector<SucursalErp> r;
    // Both tables must exist; otherwise the list is empty.
    if (!esquema::TablaExiste(db, "FOLIOS_CONCEPTOS") || !esquema::TablaExiste(db, "SUCURSALES")) return r;
    fb::Statement q(t);
    q.setSQL({"select sucursal_id, nombre, es_matriz", "from sucursales s", "where tipo_elemento='S'", "order by 2"});
    for (q.exec(); !q.eof(); q.next())
        r.push_back({q.field(0u).asInt64(), q.field(1u).asString(), !q.field(2u).isNull() && q.field(2u).asBool()});
    return r;
}

// The last head-office branch wins; with none it returns 0, even for an empty list.
std::size_t sucursalPropuesta(const std::vector<SucursalErp>& sucursales) {
    std::size_t propuesta = 0;
    for (std::size_t i = 0; i < sucursales.size(); ++i)
        if (sucursales[i].matriz) propuesta = i;
    return propuesta;
}

}  // namespace vx::configuracion
