#pragma once
// The server program VexlorServidor run as a process of its own with the
// given settings, on a free loopback port, its output in its data folder;
// killed when the object goes.
#include <chrono>
#include <memory>
#include <string>

#include "servidor/AjustesServidor.h"
#include "support/ProgramaPrueba.h"
#include "support/ServidorPruebas.h"

namespace vx::pruebas {

class ServidorProceso {
public:
    // Starts it and waits until it listens (false from escuchando() when it never did).
    explicit ServidorProceso(servidor::AjustesServidor ajustes, std::chrono::seconds limite = std::chrono::seconds(60));

    bool escuchando() const { return escuchando_; }
    const std::string& puerto() const { return puerto_; }
    ProgramaPrueba& programa() { return *programa_; }

private:
    CarpetaTemporal datos_;
    std::string puerto_;
    std::unique_ptr<ProgramaPrueba> programa_;
    bool escuchando_ = false;
};

// A loopback port nobody listens on now.
int puertoLibre();

}  // namespace vx::pruebas
