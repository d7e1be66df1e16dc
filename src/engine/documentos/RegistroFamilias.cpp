/*
 * Keeps a fixed table of the document families that can be exchanged. Each entry pairs a family id
 * with a send callback and a receive callback; the receivables entry also has a send callback that
 * takes a parameter list. Most callbacks forward to TorbSQL methods, and the loyalty ones to
 * functions of the lealtad module, some passed directly as the receive callback. A lookup by id
 * returns the matching entry.
 */
#include "engine/documentos/RegistroFamilias.h"

#include <algorithm>
#include <array>

#include "engine/FamiliasServidas.h"
#include "engine/TorbSQL.h"
#include "engine/lealtad/Lealtad.h"

namespace vx {
namespace {

// The lambdas adapt each target to one common shape. Targets whose send takes only the branch
// ignore the second int, and receivers without a final flag ignore the bool. The directly passed
// loyalty receivers must already match the receive callback's signature.
const std::array kFamilias{
    FamiliaRegistrada{kIdPuntoDeVenta, [](TorbSQL& m, int s, int d) { m.EnviaPV(s, d); },
                      [](TorbSQL& m, int s, TablaMemoria& t, bool r) { m.RecibePV(s, t, r); }},
    // Transfers and requisitions acknowledge each one ("TRMAX", "REQMAX"),
    // their notes each note ("MAX"); none is sent alone by id.
    FamiliaRegistrada{kIdTraspasos, [](TorbSQL& m, int s, int) { m.EnviaTraspasos(s); },
                      [](TorbSQL& m, int s, TablaMemoria& t, bool) { m.RecibeTraspasos(s, t); }},
    FamiliaRegistrada{kIdAclaracionesTraspasos, [](TorbSQL& m, int s, int) { m.EnviaAclaraciones(s); },
                      [](TorbSQL& m, int s, TablaMemoria& t, bool) { m.RecibeAclaraciones(s, t); }},
    FamiliaRegistrada{kIdRequerimientos, [](TorbSQL& m, int s, int) { m.EnviaReq(s); },
                      [](TorbSQL& m, int s, TablaMemoria& t, bool) { m.RecibeReq(s, t); }},
    FamiliaRegistrada{kIdAclaracionesRequerimientos, [](TorbSQL& m, int s, int) { m.EnviaReqAclaraciones(s); },
                      [](TorbSQL& m, int s, TablaMemoria& t, bool) { m.RecibeReqAclaraciones(s, t); }},
    FamiliaRegistrada{kIdCompras, [](TorbSQL& m, int s, int d) { m.EnviaCM(s, d); },
                      [](TorbSQL& m, int s, TablaMemoria& t, bool r) { m.RecibeCM(s, t, r); }},
    FamiliaRegistrada{kIdCuentasPorPagar, [](TorbSQL& m, int s, int d) { m.EnviaCP(s, d); },
                      [](TorbSQL& m, int s, TablaMemoria& t, bool r) { m.RecibeCP(s, t, r); }},
    FamiliaRegistrada{kIdInventarios, [](TorbSQL& m, int s, int d) { m.EnviaIN(s, d); },
                      [](TorbSQL& m, int s, TablaMemoria& t, bool r) { m.RecibeIN(s, t, r); }},
    FamiliaRegistrada{kIdTomasInventario, [](TorbSQL& m, int s, int d) { m.EnviaIN_fis(s, d); },
                      [](TorbSQL& m, int s, TablaMemoria& t, bool r) { m.RecibeIN_fis(s, t, r); }},
    FamiliaRegistrada{kIdCuentasPorCobrar, [](TorbSQL& m, int s, int d) { m.EnviaCC(s, d); },
                      [](TorbSQL& m, int s, TablaMemoria& t, bool r) { m.RecibeCC(s, t, r); },
                      [](TorbSQL& m, int s, int d, const std::vector<std::string>& prm) { m.EnviaCC(s, d, &prm); }},
    FamiliaRegistrada{kIdVentas, [](TorbSQL& m, int s, int d) { m.EnviaVE(s, d); },
                      [](TorbSQL& m, int s, TablaMemoria& t, bool r) { m.RecibeVE(s, t, r); }},
    FamiliaRegistrada{kIdDepositos, [](TorbSQL& m, int s, int d) { m.EnviaDepositos(s, d); },
                      [](TorbSQL& m, int s, TablaMemoria& t, bool r) { m.RecibeDepositos(s, t, r); }},
    FamiliaRegistrada{kIdMovimientosCaja, [](TorbSQL& m, int s, int d) { m.EnviaMovtosCajas(s, d); },
                      [](TorbSQL& m, int s, TablaMemoria& t, bool r) { m.RecibeMovtosCajas(s, t, r); }},
    FamiliaRegistrada{kIdOfertas, [](TorbSQL& m, int s, int d) { m.EnviaOFERTAS_MM(s, d); },
                      [](TorbSQL& m, int s, TablaMemoria& t, bool r) { m.RecibeOFERTAS_MM(s, t, r); }},
    // Transfer documents are sent as pending changes only.
    FamiliaRegistrada{kIdTraslados, [](TorbSQL& m, int s, int) { m.EnviaTR(s); },
                      [](TorbSQL& m, int s, TablaMemoria& t, bool r) { m.RecibeTR(s, t, r); }},
    FamiliaRegistrada{kIdPuntos, [](TorbSQL& m, int s, int) { lealtad::enviaPuntos(m, s); }, lealtad::recibePuntos},
    FamiliaRegistrada{kIdTarjetas, [](TorbSQL& m, int s, int) { lealtad::enviaTarjetas(m, s); }, lealtad::recibeTarjetas},
    FamiliaRegistrada{kIdBeneficios, [](TorbSQL& m, int s, int) { lealtad::enviaBeneficios(m, s); },
                      lealtad::recibeBeneficios},
};

}  // namespace

// Linear search over the static array, returning the first entry whose id matches. The pointer
// stays valid for the life of the program; an id not listed gives nullptr.
const FamiliaRegistrada* familiaRegistrada(long long id) {
    const auto it = std::find_if(kFamilias.begin(), kFamilias.end(), [&](const auto& f) { return f.id == id; });
    return it == kFamilias.end() ? nullptr : &*it;
}

}  // namespace vx
