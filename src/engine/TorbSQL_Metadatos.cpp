// What the engine learns about tables from the system tables.
#include <mutex>
#include <set>

#include "core/Texto.h"
#include "engine/TorbSQL.h"

namespace vx {
namespace {

std::mutex gCandadoTablas;
std::set<std::pair<std::string, std::string>> gTablasExistentes;  // (database, table)

}  // namespace

bool TorbSQL::ExisteTabla(const std::string& nombre) {
    const std::string n = mayusculas(recorta(nombre));
    {
        std::lock_guard l(gCandadoTablas);
        if (gTablasExistentes.count({fbDB.fileName, n})) return true;
    }
    auto q = creaQueryTemporal(true, "qExisteTabla");
    q->setSQL({"select count(*)", "from rdb$relations", "where rdb$relation_name=:n"});
    q->param("n").setString(n);
    q->exec();
    const bool existe = q->field(0u).asInt() > 0;
    if (existe) {
        std::lock_guard l(gCandadoTablas);
        gTablasExistentes.insert({fbDB.fileName, n});
    }
    return existe;
}

bool TorbSQL::ExisteCampo(const std::string& tabla, const std::string& campo) {
    auto q = creaQueryTemporal(true, "qExisteCampo");
    q->setSQL({"select count(*)", "from rdb$relation_fields", "where rdb$relation_name = :t", "  and rdb$field_name=:f"});
    q->param("t").setString(mayusculas(recorta(tabla)));
    q->param("f").setString(mayusculas(recorta(campo)));
    q->exec();
    return q->field(0u).asInt() > 0;
}

}  // namespace vx
