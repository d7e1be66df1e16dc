#pragma once
// The program's messages ("Aviso del sistema") in message boxes, from any
// thread: another thread's message is shown by the user-interface thread
// (see TEjecutorUI for when the sender waits).
#include "core/Avisos.h"
#include "ui/EjecutorUI.h"

namespace vx {

class TAvisosQt final : public Avisos {
public:
    // Installs itself as the process's messages; created on the user-interface thread.
    TAvisosQt();
    ~TAvisosQt() override;

    void muestra(const std::string& titulo, const std::string& texto, IconoAviso icono, bool modalSistema) override;

private:
    TEjecutorUI fEjecutor;
};

}  // namespace vx
