#pragma once
// The head-office server: listens, serves each branch connection on a thread
// of its own (at most maxSesiones at once; more are turned away) and stops
// cleanly, closing every connection so that no thread stays blocked.
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "core/Bitacora.h"
#include "link/Socket.h"
#include "servidor/AjustesServidor.h"
#include "servidor/GuardiaSaludos.h"

namespace vx::servidor {

class SesionSucursal;

class ServidorVexlor {
public:
    // `reloj` is the clock greetings are checked against.
    ServidorVexlor(AjustesServidor ajustes, Bitacora& bitacora,
                   GuardiaSaludos::Reloj reloj = [] { return std::chrono::system_clock::now(); });
    ~ServidorVexlor();
    ServidorVexlor(const ServidorVexlor&) = delete;
    ServidorVexlor& operator=(const ServidorVexlor&) = delete;

    // Starts listening and accepting; throws ErrorSocket when it cannot listen.
    void inicia();
    // The port it listens on (useful with port "0").
    int puerto() const { return escucha_.puerto(); }
    int sesionesActivas();
    // Closes the listener and every connection, and waits for their threads.
    void detiene();

private:
    struct Sesion {
        std::unique_ptr<SesionSucursal> sesion;
        std::thread hilo;
        std::atomic<bool> terminada{false};
    };
    void acepta();
    void recoge();

    AjustesServidor ajustes_;
    Bitacora& bitacora_;
    GuardiaSaludos guardia_;
    ServidorTcp escucha_;
    std::thread aceptador_;
    std::atomic<bool> detenido_{false};
    std::mutex candado_;
    std::list<Sesion> sesiones_;
};

}  // namespace vx::servidor
