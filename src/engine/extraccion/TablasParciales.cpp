/*
 * Turns a table id into the per-branch replacement of one column. The first rule listing the id
 * gives the column, an expression template chosen by `nuevosAuto` with each "%" replaced by the
 * alias, and a left join to the branch's row in vx_tablas_sucursal. zz.valor is null when the
 * branch keeps no value for the row.
 */
#include "engine/extraccion/TablasParciales.h"

#include <algorithm>
#include <vector>

namespace vx {
namespace {

// "%" stands for the table's alias.
struct Regla {
    std::vector<int> ids;
    const char* columna;
    const char* nuevosAuto;
    const char* nuevosManual;
};

// Take table 1: with nuevosAuto, a row whose branch value is missing or 'A' keeps its own estatus
// and any other value gives 'B'. Without it, a missing or 'B' value gives 'B'.
const std::vector<Regla> kReglas = {
    {{1},
     "ESTATUS",
     "case when zz.valor is null or zz.valor='A' then %.estatus else 'B' end estatus",
     "case when zz.valor is null or zz.valor='B' then 'B' else %.estatus end estatus"},
    {{5, 56},
     "OCULTO",
     "case when zz.valor is null or zz.valor='S' then 'S' else %.oculto end oculto",
     "coalesce(zz.valor,%.oculto) oculto"},
    {{255, 256, 258, 260},
     "HABILITADA",
     "case when zz.valor is null or zz.valor='S' then %.habilitada else 'N' end habilitada",
     "case when zz.valor is null or zz.valor='N' then 'N' else %.habilitada end habilitada"},
};

std::string conAlias(std::string texto, const std::string& alias) {
    // The search resumes after the inserted alias, so a "%" inside the alias is not replaced
    // again. "%.oculto" with alias "a" becomes "a.oculto".
    for (auto p = texto.find('%'); p != std::string::npos; p = texto.find('%', p + alias.size()))
        texto.replace(p, 1, alias);
    return texto;
}

}  // namespace

std::optional<ColumnaParcial> columnaParcial(int id, bool nuevosAuto, const std::string& alias,
                                             const std::string& llave, int sucursal) {
    const auto regla = std::find_if(kReglas.begin(), kReglas.end(), [id](const Regla& r) {
        return std::find(r.ids.begin(), r.ids.end(), id) != r.ids.end();
    });
    if (regla == kReglas.end()) return std::nullopt;
    // For id 5, alias "t" and sucursal 3, the join ends "zz.tabla_id=5 and zz.id=t.<llave> and
    // zz.sucursal_id=3".
    return ColumnaParcial{regla->columna, conAlias(nuevosAuto ? regla->nuevosAuto : regla->nuevosManual, alias),
                          "  left join vx_tablas_sucursal zz on zz.tabla_id=" + std::to_string(id) + " and zz.id=" +
                              alias + "." + llave + " and zz.sucursal_id=" + std::to_string(sucursal)};
}

}  // namespace vx
