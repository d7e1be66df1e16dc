#pragma once
// TPlanificador: the controller's thread of work, the headless program's
// "user-interface thread". It runs, one at a time on the thread that calls
// `ejecuta`, the tasks other threads hand over with `encola` and the ticks of
// its timers (TTemporizador). Nothing a task or a tick does needs a lock: only
// this thread touches the controller's state.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace vx {

class TTemporizador;

class TPlanificador {
public:
    using Tarea = std::function<void()>;
    using Reloj = std::chrono::steady_clock;

    TPlanificador() = default;
    TPlanificador(const TPlanificador&) = delete;
    TPlanificador& operator=(const TPlanificador&) = delete;

    // From any thread: runs `tarea` on the scheduler's thread, after the tasks
    // queued before it. Never waits for that thread.
    void encola(Tarea tarea);
    // From any thread: `ejecuta` returns after the task or tick under way.
    void detiene();
    bool detenido() const;

    // Runs tasks and timer ticks until `detiene`.
    void ejecuta();
    // Runs tasks and ticks until `listo()` holds (checked before waiting and
    // after each task or tick) or `limite` has passed; returns `listo()`.
    bool ejecutaHasta(const std::function<bool()>& listo, std::chrono::milliseconds limite);

    // What a task or tick throws goes here (by default to the process log).
    std::function<void(const std::exception&)> alFallar;

private:
    friend class TTemporizador;
    void registra(TTemporizador* t) { temporizadores_.push_back(t); }
    void olvida(TTemporizador* t);
    // Runs one queued task or one due tick; otherwise waits for the next
    // moment something is due, for a new task or until `hasta`.
    // With `atiendeDetencion`, `detiene` also ends the wait.
    void unaVuelta(Reloj::time_point hasta, bool atiendeDetencion);
    void corre(const Tarea& tarea);
    TTemporizador* proximo(Reloj::time_point& cuando) const;

    mutable std::mutex candado_;
    std::condition_variable aviso_;
    std::deque<Tarea> cola_;
    bool detenido_ = false;
    std::vector<TTemporizador*> temporizadores_;  // only touched on the scheduler's thread
};

// A timer of the scheduler, like a window's timer: while enabled it ticks
// every interval on the scheduler's thread. Enabling a disabled timer or
// changing the interval of an enabled one starts the count again from now.
// Created, changed and destroyed on the scheduler's thread only.
class TTemporizador {
public:
    TTemporizador(TPlanificador& planificador, std::chrono::milliseconds intervalo, TPlanificador::Tarea alVencer);
    ~TTemporizador();
    TTemporizador(const TTemporizador&) = delete;
    TTemporizador& operator=(const TTemporizador&) = delete;

    bool enabled() const { return enabled_; }
    void setEnabled(bool activo);
    std::chrono::milliseconds interval() const { return intervalo_; }
    void setInterval(std::chrono::milliseconds intervalo);

private:
    friend class TPlanificador;
    TPlanificador& planificador_;
    std::chrono::milliseconds intervalo_;
    TPlanificador::Tarea alVencer_;
    bool enabled_ = false;
    TPlanificador::Reloj::time_point vence_{};
};

}  // namespace vx
