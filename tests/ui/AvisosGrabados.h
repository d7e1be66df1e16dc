#pragma once
// Records the program's message boxes instead of showing them (a modal box
// would wait for a person), for as long as it lives.
#include <string>
#include <vector>

#include "core/Avisos.h"

namespace vx::pruebas {

class AvisosGrabados final : public Avisos {
public:
    AvisosGrabados() { fijaAvisos(this); }
    ~AvisosGrabados() override { fijaAvisos(nullptr); }
    void muestra(const std::string& titulo, const std::string& texto, IconoAviso, bool) override {
        textos.push_back(titulo + ": " + texto);
    }
    std::vector<std::string> textos;
};

}  // namespace vx::pruebas
