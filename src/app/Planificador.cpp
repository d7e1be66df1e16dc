/*
 * Implements a scheduler that runs everything on one thread. Other threads append tasks under the
 * mutex and wake the waiter. The thread in `ejecuta` or `ejecutaHasta` calls `unaVuelta` over and
 * over: it runs one queued task, else one due timer tick, else sleeps until the earliest enabled
 * timer, a new task or the deadline. Timers add their own pointer when constructed and remove it
 * in their destructor. `corre` catches exceptions from tasks and ticks, so a throwing task never
 * ends the loop.
 */
#include "app/Planificador.h"

#include <algorithm>
#include <exception>

#include "core/Avisos.h"

namespace vx {
namespace {
// How long `ejecutaHasta` waits at most before it looks at its condition
// again: what it waits for may change on another thread without a task.
constexpr std::chrono::milliseconds kSondeo{10};
}  // namespace

void TPlanificador::encola(Tarea tarea) {
    {
        std::lock_guard l(candado_);
        cola_.push_back(std::move(tarea));
    }
    aviso_.notify_one();
}

void TPlanificador::detiene() {
    {
        std::lock_guard l(candado_);
        detenido_ = true;
    }
    aviso_.notify_all();
}

bool TPlanificador::detenido() const {
    std::lock_guard l(candado_);
    return detenido_;
}

void TPlanificador::ejecuta() {
    while (!detenido()) unaVuelta(Reloj::time_point::max(), true);
}

bool TPlanificador::ejecutaHasta(const std::function<bool()>& listo, std::chrono::milliseconds limite) {
    const auto hasta = Reloj::now() + limite;
    while (!listo()) {
        const auto ahora = Reloj::now();
        // At the deadline `listo` is asked once more, so a condition that became true during the
        // last wait still counts as success.
        if (ahora >= hasta) return listo();
        // Each wait is capped at kSondeo and at the deadline. For example, with 25 ms left and
        // nothing due, the rounds wait at most 10, 10 and 5 ms.
        unaVuelta(std::min(hasta, ahora + kSondeo), false);
    }
    return true;
}

void TPlanificador::unaVuelta(Reloj::time_point hasta, bool atiendeDetencion) {
    Tarea tarea;
    {
        std::unique_lock l(candado_);
        if (cola_.empty()) {
            Reloj::time_point cuando = hasta;
            TTemporizador* t = proximo(cuando);
            // This branch is reached only with an empty queue, so queued tasks always go before
            // timer ticks.
            if (t && cuando <= Reloj::now()) {
                l.unlock();
                // The next due time is set from now, before the tick runs. A slow or late tick
                // therefore pushes later ticks back instead of causing catch-up ticks.
                t->vence_ = Reloj::now() + t->intervalo_;
                corre(t->alVencer_);
                return;
            }
            // The wait ends at the earlier of the next timer and `hasta`. Nothing runs after
            // waking; the caller's next round picks up the task or the tick.
            aviso_.wait_until(l, std::min(cuando, hasta),
                              [&] { return !cola_.empty() || (atiendeDetencion && detenido_); });
            return;
        }
        tarea = std::move(cola_.front());
        cola_.pop_front();
    }
    corre(tarea);
}

TTemporizador* TPlanificador::proximo(Reloj::time_point& cuando) const {
    TTemporizador* primero = nullptr;
    for (TTemporizador* t : temporizadores_) {
        // Disabled timers are skipped. On equal due times the timer registered first is kept.
        if (!t->enabled_ || (primero && t->vence_ >= primero->vence_)) continue;
        primero = t;
    }
    // `cuando` is only ever lowered, so the caller's own limit still bounds the wait when no timer
    // is sooner.
    if (primero && primero->vence_ < cuando) cuando = primero->vence_;
    return primero;
}

void TPlanificador::corre(const Tarea& tarea) {
    try {
        tarea();
    } catch (const std::exception& e) {
        if (alFallar) alFallar(e);
        else bitacoraProceso().Log(std::string("<> ") + e.what());
    }
}

void TPlanificador::olvida(TTemporizador* t) {
    temporizadores_.erase(std::remove(temporizadores_.begin(), temporizadores_.end(), t), temporizadores_.end());
}

TTemporizador::TTemporizador(TPlanificador& planificador, std::chrono::milliseconds intervalo,
                             TPlanificador::Tarea alVencer)
    : planificador_(planificador), intervalo_(intervalo), alVencer_(std::move(alVencer)) {
    planificador_.registra(this);
}

TTemporizador::~TTemporizador() { planificador_.olvida(this); }

void TTemporizador::setEnabled(bool activo) {
    // Only a change from disabled to enabled restarts the count; enabling an already enabled timer
    // keeps its due time.
    if (activo && !enabled_) vence_ = TPlanificador::Reloj::now() + intervalo_;
    enabled_ = activo;
}

void TTemporizador::setInterval(std::chrono::milliseconds intervalo) {
    if (intervalo == intervalo_) return;
    intervalo_ = intervalo;
    if (enabled_) vence_ = TPlanificador::Reloj::now() + intervalo_;
}

}  // namespace vx
