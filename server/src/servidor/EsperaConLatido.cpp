/*
 * Cuts the requested wait into slices no longer than the keep-alive interval and sends a ping
 * after each slice that leaves time remaining, stopping as soon as the link reports it is down.
 */
#include "servidor/EsperaConLatido.h"

#include <algorithm>
#include <thread>

namespace vx::servidor {

EsperaConLatido::EsperaConLatido(TTransport& transporte, std::chrono::milliseconds latido, Dormir dormir)
    : transporte_(&transporte), latido_(latido), dormir_(std::move(dormir)) {
    if (!dormir_) dormir_ = [](std::chrono::milliseconds t) { std::this_thread::sleep_for(t); };
}

void EsperaConLatido::operator()(std::chrono::milliseconds espera) const {
    // A zero or negative interval means one plain sleep of the whole wait, with no ping and no
    // check of the link.
    if (latido_ <= std::chrono::milliseconds::zero()) {
        dormir_(espera);
        return;
    }
    // Example: a 25 s wait with a 10 s interval sleeps 10, pings, sleeps 10, pings, then sleeps 5.
    // No ping follows the last slice because no wait remains.
    while (espera > std::chrono::milliseconds::zero() && transporte_->fConectado) {
        const auto tramo = std::min(espera, latido_);
        dormir_(tramo);
        espera -= tramo;
        if (espera > std::chrono::milliseconds::zero()) transporte_->enviaStr("PING");
    }
}

}  // namespace vx::servidor
