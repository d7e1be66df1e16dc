/*
 * Admission follows a fixed order: admite counts a new connection as pre-login, both in total and
 * per address, after FrenoIntentos has allowed the address. entra then moves it into the session
 * count once it logs in, and sale releases whichever kind of slot it still holds. One mutex guards
 * the three counts, while the shared counters are updated on every refusal.
 */
#include "servidor/AdmisionConexiones.h"

namespace vx::servidor {

AdmisionConexiones::AdmisionConexiones(Limites limites, FrenoIntentos& freno, ContadoresServidor& contadores)
    : limites_(limites), freno_(freno), contadores_(contadores) {}

std::optional<std::string> AdmisionConexiones::admite(const std::string& direccion) {
    if (const auto espera = freno_.espera(direccion); espera.count() > 0) {
        ++contadores_.frenadas;
        return "El servidor Vexlor rechazó la conexión: hubo intentos fallidos desde esta dirección; espere " +
               std::to_string((espera.count() + 999) / 1000) + " s.";
    }
    std::lock_guard l(candado_);
    if (previas_ >= limites_.previas) {
        ++contadores_.ocupado;
        return std::string(kOcupado);
    }
    // operator[] starts an unseen address at 0.
    int& deDireccion = previasPorDireccion_[direccion];
    if (deDireccion >= limites_.porDireccion) {
        ++contadores_.porDireccion;
        return std::string(kPorDireccion);
    }
    ++deDireccion;
    ++previas_;
    return std::nullopt;
}

std::optional<std::string> AdmisionConexiones::entra(const std::string& direccion) {
    std::lock_guard l(candado_);
    if (sesiones_ >= limites_.sesiones) {
        ++contadores_.ocupado;
        return std::string(kOcupado);
    }
    ++sesiones_;
    --previas_;
    // The entry is erased at zero, so the map holds only addresses that have live pre-login
    // connections.
    if (--previasPorDireccion_[direccion] <= 0) previasPorDireccion_.erase(direccion);
    return std::nullopt;
}

void AdmisionConexiones::sale(const std::string& direccion, bool enSesion) {
    std::lock_guard l(candado_);
    if (enSesion) {
        --sesiones_;
        return;
    }
    --previas_;
    if (--previasPorDireccion_[direccion] <= 0) previasPorDireccion_.erase(direccion);
}

void AdmisionConexiones::falloLogin(const std::string& direccion) {
    ++contadores_.loginsFallidos;
    freno_.fallo(direccion);
}

void AdmisionConexiones::exitoLogin(const std::string& direccion) { freno_.exito(direccion); }

std::string AdmisionConexiones::direccion(const std::string& remota) {
    // The split is at the last colon: "::1:4445" gives "::1", and text with no colon is returned
    // whole.
    const auto p = remota.rfind(':');
    return p == std::string::npos ? remota : remota.substr(0, p);
}

int AdmisionConexiones::previas() {
    std::lock_guard l(candado_);
    return previas_;
}

int AdmisionConexiones::sesiones() {
    std::lock_guard l(candado_);
    return sesiones_;
}

}  // namespace vx::servidor
