/*
 * Each token is kept in two indexes under one mutex. A hash map from token to expiry answers the
 * repeat check, and a multimap from expiry to token lets expired tokens be purged oldest first.
 * admite purges before it checks for repeats and capacity; libera removes a token from both
 * indexes.
 */
#include "servidor/GuardiaSaludos.h"

namespace vx::servidor {

GuardiaSaludos::GuardiaSaludos(std::chrono::seconds tolerancia, std::size_t capacidad, Reloj reloj)
    : tolerancia_(tolerancia), capacidad_(capacidad), reloj_(std::move(reloj)) {}

GuardiaSaludos::Veredicto GuardiaSaludos::admite(const protocolo::Saludo& s) {
    const auto ahora = reloj_();
    // The time window is checked before taking the lock, so out-of-time greetings never touch the
    // table.
    if (!protocolo::dentroDeVentana(s, ahora, tolerancia_)) return Veredicto::FueraDeHora;
    std::lock_guard l(candado_);
    // Purging first keeps expired tokens from counting as repeats or toward capacity.
    olvidaVencidas(ahora);
    if (fichas_.count(s.ficha)) return Veredicto::Repetido;
    if (fichas_.size() >= capacidad_) return Veredicto::Saturado;
    // A greeting within the tolerance of now is out of time once now has moved
    // on by twice the tolerance: only then can the token be forgotten.
    const auto vence = ahora + 2 * tolerancia_;
    fichas_.emplace(s.ficha, vence);
    vencimientos_.emplace(vence, s.ficha);
    return Veredicto::Admitido;
}

void GuardiaSaludos::libera(const std::string& ficha) {
    std::lock_guard l(candado_);
    const auto f = fichas_.find(ficha);
    if (f == fichas_.end()) return;
    // Several tokens can share one expiry, so only this token's entry in that range is erased.
    const auto [desde, hasta] = vencimientos_.equal_range(f->second);
    for (auto v = desde; v != hasta; ++v) {
        if (v->second == ficha) {
            vencimientos_.erase(v);
            break;
        }
    }
    fichas_.erase(f);
}

void GuardiaSaludos::olvidaVencidas(std::chrono::system_clock::time_point ahora) {
    // The multimap is ordered by expiry, so the loop stops at the first token not yet due.
    while (!vencimientos_.empty() && vencimientos_.begin()->first <= ahora) {
        fichas_.erase(vencimientos_.begin()->second);
        vencimientos_.erase(vencimientos_.begin());
    }
}

}  // namespace vx::servidor
