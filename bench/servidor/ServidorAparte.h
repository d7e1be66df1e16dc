#pragma once
// The server program in a process of its own on a free loopback port, serving
// the hub's head office, for the end-to-end benchmarks; and its peak memory.
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "servidor/Hub.h"
#include "servidor/ServidorProceso.h"
#include "support/ProgramaPrueba.h"
#include "support/ServidorPruebas.h"

namespace vx::bench {

class ServidorAparte {
public:
    explicit ServidorAparte(const pruebas::Hub& hub) : puerto_(std::to_string(pruebas::puertoLibre())) {
        auto ajustes = hub.ajustesServidor();
        ajustes.puerto = puerto_;
        ajustes.escribe(datos_.ruta() / servidor::AjustesServidor::kNombreArchivo);
        programa_.emplace(std::vector<std::string>{VEXLOR_SERVIDOR_EXE, "--dir", datos_.ruta().string()},
                          datos_.ruta() / "salida.txt");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    const std::string& puerto() const { return puerto_; }
    std::string salida() { return programa_->salida(); }

    // Peak resident memory of the server process so far (VmHWM), in MiB.
    double memoriaPicoMiB() const {
        std::ifstream f("/proc/" + std::to_string(programa_->pid()) + "/status");
        std::string linea;
        while (std::getline(f, linea))
            if (linea.rfind("VmHWM:", 0) == 0) return std::stod(linea.substr(6)) / 1024.0;
        return 0;
    }

    void termina() {
        programa_->senal(SIGTERM);
        programa_->espera(std::chrono::seconds(30));
    }

private:
    pruebas::CarpetaTemporal datos_;
    std::string puerto_;
    std::optional<pruebas::ProgramaPrueba> programa_;
};

}  // namespace vx::bench
