// The branches this database serves and their warehouses.
#include <algorithm>

#include "core/Texto.h"
#include "engine/TorbSQL.h"

namespace vx {

std::string TorbSQL::SucursalesLocales(bool todosAlm) {
    if (!fSucursalesLocales.empty()) return SucursalesStr;
    try {
        std::string propia;
        // The own branch comes from the settings item "Sucursal" and is put first, but only when
        // the item parses as an integer.
        Registro("", "", "", "Sucursal", propia, true);
        long long id = 0;
        if (esEntero(recorta(propia), id)) fSucursalesLocales.push_back(static_cast<int>(id));
        auto q = creaQueryTemporal(true, "qSucLocales");
        if (todosAlm)
            q->setSQL({"select sucursal_id", "from orb_sync_sucursales s", "  join almacenes a on a.almacen_id=s.almacen_id",
                       "where s.estatus <> 'I'"});
        else
            q->setSQL({"SELECT sucursal_id", "FROM  orb_sync_sucursales", "WHERE tipo in ('L','P')", "   and estatus <> 'I'"});
        for (q->exec(); !q->eof(); q->next()) {
            const int s = q->field(0u).asInt();
            // Duplicates are skipped, so the own branch is not listed twice.
            if (std::find(fSucursalesLocales.begin(), fSucursalesLocales.end(), s) == fSucursalesLocales.end())
                fSucursalesLocales.push_back(s);
        }
    } catch (const std::exception& e) {
        // The failure is logged, and whatever was collected before it is still used.
        Log("<> Error al obtener las sucursales locales:");
        Log(e.what());
    }
    std::vector<std::string> textos;
    for (const int s : fSucursalesLocales) textos.push_back(std::to_string(s));
    SucursalesStr = textoComas(textos);
    return SucursalesStr;
}

void TorbSQL::AlmacenesXsucursal() {
    // Loaded once. The left join still gives an entry to a branch with no matching warehouse.
    if (!mSuc.empty()) return;
    auto q = creaQueryTemporal(true, "qAlmSuc");
    q->setSQL({"SELECT sucursal_id, s.nombre, a.almacen_id", "FROM orb_sync_sucursales s",
               "  LEFT JOIN almacenes a on a.almacen_id=s.almacen_id"});
    for (q->exec(); !q->eof(); q->next())
        mSuc.insert_or_assign(q->field(0u).asInt(), SucursalAlmacen{q->field(1u).asString(), q->field(2u).asInt()});
}

// The result is cached in fAlmacenPredet. Ordering by es_predet descending puts the default
// warehouse first. With no warehouses, 0 is returned and nothing is cached, so the query runs
// again on the next call.
int TorbSQL::AlmacenPredeterminado() {
    if (fAlmacenPredet) return *fAlmacenPredet;
    auto q = creaQueryTemporal(true, "qAlmPredet");
    q->setSQL({"select first 1 almacen_id,nombre", "from almacenes", "order by es_predet desc"});
    q->exec();
    if (q->eof()) return 0;
    fAlmacenPredet = q->field(0u).asInt();
    fNombreAlmacenPredet = q->field(1u).asString();
    return *fAlmacenPredet;
}

}  // namespace vx
