#pragma once
// Hands work from any thread to the user-interface thread and waits until it
// has run, without ever blocking while the user-interface thread itself waits
// for another thread: while a SinEspera is alive (the user-interface thread is
// about to wait, e.g. for the worker to stop) no sender waits; what it handed
// over stays queued and runs when the user-interface thread returns to its
// event loop.
#include <QObject>

#include <deque>
#include <functional>
#include <memory>

namespace vx {

class TEjecutorUI final : public QObject {
    Q_OBJECT
public:
    // Runs tasks on the thread that creates it.
    explicit TEjecutorUI(QObject* parent = nullptr);
    // Runs what is still queued; later tasks from other threads are dropped.
    ~TEjecutorUI() override;

    // On the user-interface thread the task runs at once. From another thread
    // it is queued and the caller waits until it has run, unless a SinEspera is
    // alive or the executor is closed.
    void ejecuta(std::function<void()> tarea);

    // Runs the queued tasks now (user-interface thread).
    void ejecutaPendientes();
    // Runs what is queued and releases every waiting sender; tasks handed over
    // afterwards from other threads are dropped (user-interface thread).
    void cierra();
    std::size_t pendientes() const;

    // Held by the user-interface thread while it waits for another thread.
    class SinEspera {
    public:
        SinEspera();
        ~SinEspera();
        SinEspera(const SinEspera&) = delete;
        SinEspera& operator=(const SinEspera&) = delete;
    };

private:
    struct Entrega;

    std::deque<std::shared_ptr<Entrega>> fCola;
    bool fCerrado = false;
};

}  // namespace vx
