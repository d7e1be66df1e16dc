#include "servidor/ServidorVexlor.h"

#include <system_error>

#include "link/Transport.h"
#include "servidor/CertificadoServidor.h"
#include "servidor/SesionSucursal.h"

namespace vx::servidor {
namespace {

std::thread hiloEstandar(std::function<void()> trabajo) { return std::thread(std::move(trabajo)); }

}  // namespace

ServidorVexlor::ServidorVexlor(AjustesServidor ajustes, Bitacora& bitacora, GuardiaSaludos::Reloj reloj,
                               CreaHilo creaHilo)
    : ajustes_(std::move(ajustes)),
      bitacora_(bitacora),
      creaHilo_(creaHilo ? std::move(creaHilo) : CreaHilo(hiloEstandar)),
      guardia_(std::chrono::seconds(ajustes_.segundosToleranciaSaludo), GuardiaSaludos::kCapacidad, std::move(reloj)),
      freno_(ajustes_.freno),
      admision_({ajustes_.maxSesiones, ajustes_.maxPrevias, ajustes_.maxPorDireccion}, freno_, contadores_) {}

ServidorVexlor::~ServidorVexlor() { detiene(); }

void ServidorVexlor::inicia() {
    // Without a shared password only branches with a key of their own log in,
    // unless an empty key is allowed on purpose.
    if (ajustes_.passwordAcceso.vacio())
        bitacora_.Log(ajustes_.permitirPasswordVacio
                          ? "<> No hay contraseña de acceso configurada: cualquier sucursal registrada puede conectarse."
                          : "No hay contraseña de acceso compartida: sólo se conectan las sucursales con clave propia "
                            "(--alta-sucursal).");
    if (ajustes_.tls) tls_ = contextoServidor(ajustes_);
    else bitacora_.Log("<> TLS está apagado (tls=N): el enlace con las sucursales no se cifra ni se autentica.");
    escucha_.escucha(ajustes_.direccion, ajustes_.puerto);
    bitacora_.Log("Servidor Vexlor escuchando en " + ajustes_.direccion + ":" + std::to_string(escucha_.puerto()));
    aceptador_ = std::thread([this] { acepta(); });
}

// Joins the threads of the sessions that ended.
void ServidorVexlor::recoge() {
    std::lock_guard l(candado_);
    for (auto it = sesiones_.begin(); it != sesiones_.end();) {
        if (!it->terminada) {
            ++it;
            continue;
        }
        it->hilo.join();
        it = sesiones_.erase(it);
    }
}

// Ends the connections that did not log in within the allowed time.
void ServidorVexlor::vigilaPlazos() {
    const auto ahora = std::chrono::steady_clock::now();
    std::lock_guard l(candado_);
    for (auto& s : sesiones_)
        if (!s.terminada && !s.sesion->identificada() && ahora - s.inicio >= ajustes_.plazoSaludo)
            s.sesion->vencePlazo();
}

int ServidorVexlor::sesionesActivas() {
    recoge();
    std::lock_guard l(candado_);
    return static_cast<int>(sesiones_.size());
}

void ServidorVexlor::acepta() {
    const auto tic = std::min(std::chrono::milliseconds(500), std::max(std::chrono::milliseconds(10), ajustes_.plazoSaludo / 4));
    while (!detenido_) {
        auto socket = escucha_.acepta(tic);
        recoge();
        vigilaPlazos();
        if (socket) atiende(std::move(socket));
    }
}

// Admits the connection and starts its session, or turns it away.
void ServidorVexlor::atiende(std::unique_ptr<SocketTcp> socket) {
    const std::string direccion = AdmisionConexiones::direccion(socket->direccionRemota());
    if (const auto rechazo = admision_.admite(direccion)) return despide(std::move(socket), *rechazo);
    if (tls_) socket->usaTls(tls_);  // the handshake runs on the session's thread
    std::lock_guard l(candado_);
    Sesion& s = sesiones_.emplace_back();
    s.inicio = std::chrono::steady_clock::now();
    s.sesion = std::make_unique<SesionSucursal>(std::move(socket), ajustes_, guardia_, copias_, bitacora_, admision_);
    try {
        s.hilo = creaHilo_([this, &s, direccion] {
            s.sesion->atiende();
            admision_.sale(direccion, s.sesion->identificada());
            s.terminada = true;
        });
    } catch (const std::system_error& e) {
        ++contadores_.hilosFallidos;
        bitacora_.Log("<> No se pudo crear el hilo de la conexión de " + direccion + " (" + e.what() +
                      "); se rechaza esa conexión.");
        admision_.sale(direccion, false);
        sesiones_.pop_back();
    }
}

// Tells a connection that is not served why, in the line a branch logs
// during its greeting, and closes it. Over TLS the answer needs a handshake,
// which a slow peer could drag out: it runs on a thread of its own, one
// farewell at a time with a short deadline, and other refused connections
// meanwhile are closed without an answer, so refusals never hold the accept
// loop nor cost more than one thread.
void ServidorVexlor::despide(std::unique_ptr<SocketTcp> socket, const std::string& motivo) {
    bitacora_.Log("<> Se rechaza la conexión de " + socket->direccionRemota() + ": " + motivo);
    socket->lanzaErrores(false);
    if (!tls_) return contesta(*socket, motivo);
    if (despidiendo_.exchange(true)) return socket->cierra();
    if (despedida_.joinable()) despedida_.join();
    socket->usaTls(tls_);
    try {
        despedida_ = creaHilo_([this, s = std::shared_ptr<SocketTcp>(std::move(socket)), motivo] {
            if (s->abreTls(kPlazoDespedida)) contesta(*s, motivo);
            s->cierra();
            despidiendo_ = false;
        });
    } catch (const std::system_error&) {
        despidiendo_ = false;  // the socket went with the failed thread's function
    }
}

// What already arrived is read first so that closing does not reset the
// connection before the branch reads the answer.
void ServidorVexlor::contesta(SocketTcp& socket, const std::string& motivo) {
    socket.leeLinea(std::chrono::milliseconds(0));
    try {
        TTransport transporte(socket);
        transporte.enviaMsg(motivo, false);
    } catch (const std::exception&) {
        // It went away already.
    }
    socket.cierra();
}

void ServidorVexlor::detiene() {
    if (detenido_.exchange(true)) return;
    escucha_.cierra();
    if (aceptador_.joinable()) aceptador_.join();
    if (despedida_.joinable()) despedida_.join();
    {
        std::lock_guard l(candado_);
        for (auto& s : sesiones_) s.sesion->detiene();
    }
    std::lock_guard l(candado_);
    for (auto& s : sesiones_) s.hilo.join();
    sesiones_.clear();
    bitacora_.Log("Servidor Vexlor detenido");
}

}  // namespace vx::servidor
