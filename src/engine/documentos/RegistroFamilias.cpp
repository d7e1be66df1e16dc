#include "engine/documentos/RegistroFamilias.h"

#include <algorithm>
#include <array>

#include "engine/FamiliasServidas.h"
#include "engine/TorbSQL.h"

namespace vx {
namespace {

const std::array kFamilias{
    FamiliaRegistrada{kIdPuntoDeVenta, [](TorbSQL& m, int s, int d) { m.EnviaPV(s, d); },
                      [](TorbSQL& m, int s, TablaMemoria& t, bool r) { m.RecibePV(s, t, r); }},
    FamiliaRegistrada{kIdCompras, [](TorbSQL& m, int s, int d) { m.EnviaCM(s, d); },
                      [](TorbSQL& m, int s, TablaMemoria& t, bool r) { m.RecibeCM(s, t, r); }},
    FamiliaRegistrada{kIdCuentasPorPagar, [](TorbSQL& m, int s, int d) { m.EnviaCP(s, d); },
                      [](TorbSQL& m, int s, TablaMemoria& t, bool r) { m.RecibeCP(s, t, r); }},
    FamiliaRegistrada{kIdInventarios, [](TorbSQL& m, int s, int d) { m.EnviaIN(s, d); },
                      [](TorbSQL& m, int s, TablaMemoria& t, bool r) { m.RecibeIN(s, t, r); }},
    FamiliaRegistrada{kIdTomasInventario, [](TorbSQL& m, int s, int d) { m.EnviaIN_fis(s, d); },
                      [](TorbSQL& m, int s, TablaMemoria& t, bool r) { m.RecibeIN_fis(s, t, r); }},
};

}  // namespace

const FamiliaRegistrada* familiaRegistrada(long long id) {
    const auto it = std::find_if(kFamilias.begin(), kFamilias.end(), [&](const auto& f) { return f.id == id; });
    return it == kFamilias.end() ? nullptr : &*it;
}

}  // namespace vx
