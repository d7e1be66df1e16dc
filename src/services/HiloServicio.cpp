#include "services/HiloServicio.h"

#include <exception>
#include <stdexcept>

#include "core/Avisos.h"

namespace vx {

HiloServicio::~HiloServicio() {
    if (hilo_.joinable()) hilo_.join();
}

void HiloServicio::inicia(std::function<void()> cuerpo, std::function<void()> alTerminar) {
    if (hilo_.joinable() || terminado_) throw std::logic_error("el hilo de servicio ya se inició");
    hilo_ = std::thread([this, cuerpo = std::move(cuerpo), alTerminar = std::move(alTerminar)] {
        // The services catch their own errors; anything else still ends the run cleanly.
        try {
            cuerpo();
        } catch (const std::exception& e) {
            bitacoraProceso().Log(std::string("<> ") + e.what());
        }
        if (alTerminar) alTerminar();
        terminado_ = true;
    });
}

}  // namespace vx
