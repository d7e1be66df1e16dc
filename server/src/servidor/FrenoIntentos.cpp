/*
 * Keeps a failure count and a release time for each address in one map behind a mutex. fallo
 * raises the count and pushes the release time out, espera reads how much of it remains, and exito
 * drops the address. When the table is full, a new address evicts the entry whose release comes
 * first.
 */
#include "servidor/FrenoIntentos.h"

#include <algorithm>

namespace vx::servidor {

FrenoIntentos::FrenoIntentos(Ajustes ajustes, std::function<Reloj::time_point()> ahora)
    : ajustes_(ajustes), ahora_(std::move(ahora)) {}

void FrenoIntentos::fallo(const std::string& direccion) {
    std::lock_guard l(candado_);
    // Only a new address can trigger eviction; a known address just updates its entry.
    if (!registros_.count(direccion) && registros_.size() >= ajustes_.maxDirecciones) descartaUna();
    Registro& r = registros_[direccion];
    // The count is capped at 30 so it cannot grow without bound.
    r.fallos = std::min(r.fallos + 1, 30);
    auto pausa = ajustes_.base;
    // Example: with base 1000 and tope 60000, the third failure waits 4000 ms. The seventh reaches
    // 64000 and is clipped to 60000.
    for (int i = 1; i < r.fallos && pausa < ajustes_.tope; ++i) pausa *= 2;
    r.hasta = ahora_() + std::min(pausa, ajustes_.tope);
}

void FrenoIntentos::exito(const std::string& direccion) {
    std::lock_guard l(candado_);
    registros_.erase(direccion);
}

std::chrono::milliseconds FrenoIntentos::espera(const std::string& direccion) {
    std::lock_guard l(candado_);
    const auto it = registros_.find(direccion);
    if (it == registros_.end()) return std::chrono::milliseconds(0);
    // A release time already passed gives a negative difference, clamped to zero below.
    const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(it->second.hasta - ahora_());
    return std::max(resta, std::chrono::milliseconds(0));
}

std::size_t FrenoIntentos::direcciones() {
    std::lock_guard l(candado_);
    return registros_.size();
}

// Called only from fallo, which already holds the lock.
void FrenoIntentos::descartaUna() {
    const auto primera = std::min_element(registros_.begin(), registros_.end(),
                                          [](const auto& a, const auto& b) { return a.second.hasta < b.second.hasta; });
    if (primera != registros_.end()) registros_.erase(primera);
}

}  // namespace vx::servidor
