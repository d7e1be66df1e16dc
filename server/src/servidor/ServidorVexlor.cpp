#include "servidor/ServidorVexlor.h"

#include "servidor/SesionSucursal.h"

namespace vx::servidor {

ServidorVexlor::ServidorVexlor(AjustesServidor ajustes, Bitacora& bitacora, GuardiaSaludos::Reloj reloj)
    : ajustes_(std::move(ajustes)),
      bitacora_(bitacora),
      guardia_(std::chrono::seconds(ajustes_.segundosToleranciaSaludo), GuardiaSaludos::kCapacidad, std::move(reloj)) {}

ServidorVexlor::~ServidorVexlor() { detiene(); }

void ServidorVexlor::inicia() {
    escucha_.escucha(ajustes_.direccion, ajustes_.puerto);
    if (ajustes_.passwordAcceso.vacio())
        bitacora_.Log("<> No hay contraseña de acceso configurada: cualquier sucursal registrada puede conectarse.");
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

int ServidorVexlor::sesionesActivas() {
    recoge();
    std::lock_guard l(candado_);
    return static_cast<int>(sesiones_.size());
}

void ServidorVexlor::acepta() {
    while (!detenido_) {
        auto socket = escucha_.acepta(std::chrono::milliseconds(500));
        recoge();
        if (!socket) continue;
        std::lock_guard l(candado_);
        if (static_cast<int>(sesiones_.size()) >= ajustes_.maxSesiones) {
            bitacora_.Log("<> Se rechaza la conexión de " + socket->direccionRemota() + ": hay " +
                          std::to_string(sesiones_.size()) + " sucursales conectadas.");
            socket->cierra();
            continue;
        }
        Sesion& s = sesiones_.emplace_back();
        s.sesion = std::make_unique<SesionSucursal>(std::move(socket), ajustes_, guardia_, bitacora_);
        s.hilo = std::thread([&s] {
            s.sesion->atiende();
            s.terminada = true;
        });
    }
}

void ServidorVexlor::detiene() {
    if (detenido_.exchange(true)) return;
    escucha_.cierra();
    if (aceptador_.joinable()) aceptador_.join();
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
