#include "engine/documentos/RegistroFamilias.h"

#include <algorithm>
#include <array>

#include "engine/FamiliasServidas.h"
#include "engine/TorbSQL.h"
#include "engine/lealtad/Lealtad.h"

namespace vx {
namespace {

const std::array kFamilias{
    FamiliaRegistrada{kIdPuntoDeVenta, [](TorbSQL& m, int s, int d) { m.EnviaPV(s, d); },
                      [](TorbSQL& m, int s, TablaMemoria& t, bool r) { m.RecibePV(s, t, r); }},
    FamiliaRegistrada{kIdInventarios, [](TorbSQL& m, int s, int d) { m.EnviaIN(s, d); },
                      [](TorbSQL& m, int s, TablaMemoria& t, bool r) { m.RecibeIN(s, t, r); }},
    FamiliaRegistrada{kIdTomasInventario, [](TorbSQL& m, int s, int d) { m.EnviaIN_fis(s, d); },
                      [](TorbSQL& m, int s, TablaMemoria& t, bool r) { m.RecibeIN_fis(s, t, r); }},
    FamiliaRegistrada{kIdDepositos, [](TorbSQL& m, int s, int d) { m.EnviaDepositos(s, d); },
                      [](TorbSQL& m, int s, TablaMemoria& t, bool r) { m.RecibeDepositos(s, t, r); }},
    FamiliaRegistrada{kIdMovimientosCaja, [](TorbSQL& m, int s, int d) { m.EnviaMovtosCajas(s, d); },
                      [](TorbSQL& m, int s, TablaMemoria& t, bool r) { m.RecibeMovtosCajas(s, t, r); }},
    FamiliaRegistrada{kIdTarjetas, [](TorbSQL& m, int s, int) { lealtad::enviaTarjetas(m, s); }, lealtad::recibeTarjetas},
    FamiliaRegistrada{kIdBeneficios, [](TorbSQL& m, int s, int) { lealtad::enviaBeneficios(m, s); },
                      lealtad::recibeBeneficios},
};

}  // namespace

const FamiliaRegistrada* familiaRegistrada(long long id) {
    const auto it = std::find_if(kFamilias.begin(), kFamilias.end(), [&](const auto& f) { return f.id == id; });
    return it == kFamilias.end() ? nullptr : &*it;
}

}  // namespace vx
