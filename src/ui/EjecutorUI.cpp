#include "ui/EjecutorUI.h"

#include <QThread>
#include <QtGlobal>

#include <condition_variable>
#include <exception>
#include <mutex>

namespace vx {
namespace {

// One lock for every executor, so that a SinEspera releases all senders.
struct Coordinacion {
    std::mutex candado;
    std::condition_variable cambio;
    int sinEspera = 0;
};

Coordinacion& coordinacion() {
    static Coordinacion c;
    return c;
}

}  // namespace

// A sender waits on its own delivery only, never on the executor, which may be
// gone by the time the sender wakes.
struct TEjecutorUI::Entrega {
    std::function<void()> tarea;
    bool hecha = false;
};

TEjecutorUI::TEjecutorUI(QObject* parent) : QObject(parent) {}

TEjecutorUI::~TEjecutorUI() { cierra(); }

void TEjecutorUI::ejecuta(std::function<void()> tarea) {
    if (QThread::currentThread() == thread()) {
        tarea();
        return;
    }
    auto& c = coordinacion();
    auto entrega = std::make_shared<Entrega>(Entrega{std::move(tarea)});
    std::unique_lock l(c.candado);
    if (fCerrado) return;
    fCola.push_back(entrega);
    // Posted under the lock, so that cierra() and the destructor cannot run
    // between queuing and posting.
    QMetaObject::invokeMethod(this, &TEjecutorUI::ejecutaPendientes, Qt::QueuedConnection);
    c.cambio.wait(l, [&] { return entrega->hecha || c.sinEspera > 0; });
}

void TEjecutorUI::ejecutaPendientes() {
    auto& c = coordinacion();
    for (;;) {
        std::shared_ptr<Entrega> entrega;
        {
            std::lock_guard l(c.candado);
            if (fCola.empty()) return;
            entrega = std::move(fCola.front());
            fCola.pop_front();
        }
        try {
            entrega->tarea();
        } catch (const std::exception& e) {
            qWarning("Tarea de la interfaz fallida: %s", e.what());
        } catch (...) {
            qWarning("Tarea de la interfaz fallida");
        }
        {
            std::lock_guard l(c.candado);
            entrega->hecha = true;
        }
        c.cambio.notify_all();
    }
}

void TEjecutorUI::cierra() {
    {
        std::lock_guard l(coordinacion().candado);
        fCerrado = true;
    }
    ejecutaPendientes();
}

std::size_t TEjecutorUI::pendientes() const {
    std::lock_guard l(coordinacion().candado);
    return fCola.size();
}

TEjecutorUI::SinEspera::SinEspera() {
    auto& c = coordinacion();
    {
        std::lock_guard l(c.candado);
        ++c.sinEspera;
    }
    c.cambio.notify_all();
}

TEjecutorUI::SinEspera::~SinEspera() {
    std::lock_guard l(coordinacion().candado);
    --coordinacion().sinEspera;
}

}  // namespace vx
