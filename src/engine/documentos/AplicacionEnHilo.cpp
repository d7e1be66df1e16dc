/*
 * Runs a document's apply callable on a worker thread while the calling thread waits on a
 * condition variable in growing slices. Between slices it checks the connection flag and the
 * elapsed limit, and now and then logs the progress text and pings. The worker and the waiter
 * share only the `aplicando` flag and an exception pointer, guarded by one mutex. Every path joins
 * the worker before returning.
 */
#include "engine/documentos/AplicacionEnHilo.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "core/FechaHora.h"
#include "engine/TorbSQL.h"

namespace vx {

using std::chrono::milliseconds;
using Cronometro = std::chrono::steady_clock;

// The first bound above the current wait picks the step. Example: with {(100ms, 35ms)} the waits
// go 15, 50, 85, 120 and then stay at 120, since 120 is not below 100.
milliseconds EsperaAplicacion::siguiente(milliseconds actual) const {
    for (const auto& [cota, paso] : crecimiento)
        if (actual < cota) return actual + paso;
    return actual;
}

AplicacionEnHilo::AplicacionEnHilo(TorbSQL& motor, std::string textoAvance, EsperaAplicacion espera)
    : m_(motor), texto_(std::move(textoAvance)), espera_(std::move(espera)) {}

AplicacionEnHilo::Fin AplicacionEnHilo::ejecuta(const std::function<void()>& aplica) {
    std::mutex candado;
    std::condition_variable aviso;
    bool aplicando = true;
    std::exception_ptr error;
    // The callable's exception is stored, not let out, because an exception escaping a std::thread
    // calls std::terminate. The flag is cleared under the lock so the waiter cannot miss the
    // notify.
    std::thread hilo([&] {
        try {
            aplica();
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard l(candado);
        aplicando = false;
        aviso.notify_all();
    });
    // Whatever happens below, the thread ends before this returns.
    struct Union {
        std::thread& t;
        ~Union() {
            if (t.joinable()) t.join();
        }
    } union_{hilo};

    const auto inicio = Cronometro::now();
    auto ultimoLatido = inicio;
    milliseconds tramo = espera_.primera;
    Fin fin = Fin::Terminada;
    std::unique_lock l(candado);
    // A notify before the first wait is not lost, because the flag is read under the same lock.
    while (aplicando) {
        if (!m_.fConectado) {
            fin = Fin::EnlaceCaido;
            break;
        }
        aviso.wait_for(l, tramo);
        // Checked right after each wait, so a worker that ends during a slice is reported as
        // Terminada, not as timed out.
        if (!aplicando) break;
        tramo = espera_.siguiente(tramo);
        const auto ahora = Cronometro::now();
        if (ahora - inicio > m_.limiteAplicacion) {
            fin = Fin::TiempoAgotado;
            break;
        }
        if (ahora - ultimoLatido > m_.latidoAplicacion) {
            ultimoLatido = ahora;
            // The lock is dropped while logging and pinging, so a worker that finishes meanwhile
            // is not blocked on setting the flag.
            l.unlock();
            m_.Log(texto_ + textoTranscurrido(std::chrono::duration_cast<milliseconds>(ahora - inicio)));
            m_.Ping();
            l.lock();
        }
    }
    l.unlock();
    if (fin != Fin::Terminada) {
        // Stop the statement so the thread lets go of the connection.
        m_.fbDB.cancelaOperacion();
        hilo.join();
        return fin;
    }
    hilo.join();
    if (error) std::rethrow_exception(error);
    return fin;
}

}  // namespace vx
