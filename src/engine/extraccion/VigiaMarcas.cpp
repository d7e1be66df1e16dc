/*
 * Keeps timestamped generator readings and returns the newest one at least `intervalo` old,
 * sleeping in chunks when none is old enough yet.
 */
#include "engine/extraccion/VigiaMarcas.h"

#include <thread>

namespace vx {

VigiaMarcas::VigiaMarcas(std::chrono::milliseconds intervalo, Reloj reloj, Espera espera)
    : intervalo_(intervalo), reloj_(std::move(reloj)), espera_(std::move(espera)) {
    if (!reloj_) reloj_ = [] { return std::chrono::steady_clock::now(); };
    if (!espera_) espera_ = [](std::chrono::milliseconds t) { std::this_thread::sleep_for(t); };
}

std::int64_t VigiaMarcas::marca(const std::function<std::int64_t()>& lee, const std::function<void()>& latido) {
    const auto ahora = reloj_();
    lecturas_.push_back({ahora, lee()});
    // Keep the newest reading that is old enough and the younger ones.
    while (lecturas_.size() > 1 && ahora - lecturas_[1].cuando >= intervalo_) lecturas_.pop_front();
    const Lectura& base = lecturas_.front();
    const auto edad = std::chrono::duration_cast<std::chrono::milliseconds>(ahora - base.cuando);
    if (edad < intervalo_) espera(intervalo_ - edad, latido);
    return base.valor;
}

void VigiaMarcas::espera(std::chrono::milliseconds total, const std::function<void()>& latido) {
    // Waiting 75s sleeps 30s, 30s and 15s. `latido` runs after each of the first two sleeps but
    // not after the last.
    while (total > kTramoMaximo) {
        espera_(kTramoMaximo);
        total -= kTramoMaximo;
        if (latido) latido();
    }
    espera_(total);
}

}  // namespace vx
