#pragma once
// The head-office server: listens, serves each branch connection on a thread
// of its own, over TLS unless turned off, and stops cleanly, closing every
// connection so that no thread stays blocked. Who is served is
// AdmisionConexiones' business: connections that have not logged in are
// capped apart from branch sessions and per address, and must log in within
// a short time.
#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "core/Bitacora.h"
#include "link/Socket.h"
#include "servidor/AdmisionConexiones.h"
#include "servidor/AjustesServidor.h"
#include "servidor/CopiasPorLotes.h"
#include "servidor/FrenoIntentos.h"
#include "servidor/GuardiaSaludos.h"

namespace vx::servidor {

class SesionSucursal;

// Starts a session's thread; throws std::system_error when it cannot.
using CreaHilo = std::function<std::thread(std::function<void()>)>;

class ServidorVexlor {
public:
    // `reloj` is the clock greetings are checked against.
    // `reloj` is the clock greetings are checked against; `creaHilo` starts
    // the sessions' threads.
    ServidorVexlor(AjustesServidor ajustes, Bitacora& bitacora,
                   GuardiaSaludos::Reloj reloj = [] { return std::chrono::system_clock::now(); },
                   CreaHilo creaHilo = {});
    ~ServidorVexlor();
    ServidorVexlor(const ServidorVexlor&) = delete;
    ServidorVexlor& operator=(const ServidorVexlor&) = delete;

    // Starts listening and accepting; throws ErrorSocket when it cannot
    // listen, ErrorTls when the certificate cannot be used.
    void inicia();
    // The port it listens on (useful with port "0").
    int puerto() const { return escucha_.puerto(); }
    int sesionesActivas();
    const ContadoresServidor& contadores() const { return contadores_; }
    // Closes the listener and every connection, and waits for their threads.
    void detiene();

private:
    struct Sesion {
        std::unique_ptr<SesionSucursal> sesion;
        std::thread hilo;
        std::atomic<bool> terminada{false};
        std::chrono::steady_clock::time_point inicio;
    };
    void acepta();
    void atiende(std::unique_ptr<SocketTcp> socket);
    void despide(std::unique_ptr<SocketTcp> socket, const std::string& motivo);
    static void contesta(SocketTcp& socket, const std::string& motivo);
    void recoge();
    void vigilaPlazos();

    AjustesServidor ajustes_;
    Bitacora& bitacora_;
    CreaHilo creaHilo_;
    GuardiaSaludos guardia_;
    ContadoresServidor contadores_;
    FrenoIntentos freno_;
    AdmisionConexiones admision_;
    CopiasPorLotes copias_;
    ServidorTcp escucha_;
    std::shared_ptr<ContextoTls> tls_;
    std::thread aceptador_;
    // The one farewell over TLS that may be under way (see despide).
    static constexpr std::chrono::milliseconds kPlazoDespedida{2000};
    std::thread despedida_;
    std::atomic<bool> despidiendo_{false};
    std::atomic<bool> detenido_{false};
    std::mutex candado_;
    std::list<Sesion> sesiones_;
};

}  // namespace vx::servidor
