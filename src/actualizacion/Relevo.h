#pragma once
// TRelevo: the restart helper's work. Once the program that prepared an
// update has ended, it swaps the verified build into the program's folder
// file by file (each file replaced by one rename; the replaced ones kept in
// ".actualizacion/anterior"), starts the program again and watches its
// start: a new build that ends with an error within the watch time is rolled
// back and the previous build is started instead.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Bitacora.h"

namespace vx {

struct OpcionesRelevo {
    std::filesystem::path carpetaPrograma;
    std::string exeName;
    long esperaProceso = 0;  // the process to wait for; 0: none
    std::chrono::milliseconds esperaMaxima{120000};
    std::chrono::milliseconds vigilancia{10000};
    std::vector<std::string> argumentos;  // the program's own
};

class TRelevo {
public:
    enum Resultado : int { kNuevaEnMarcha = 0, kRestaurada = 1, kSinCambio = 2 };

    TRelevo(OpcionesRelevo opciones, Bitacora& log);
    Resultado ejecuta();

private:
    struct Cambio {
        std::filesystem::path destino;
        bool existia;
    };
    bool esperaFin();
    bool instala();
    void restaura();
    bool arranca(bool vigila);
    std::filesystem::path carpeta(const char* nombre) const;

    OpcionesRelevo o_;
    Bitacora& log_;
    std::vector<Cambio> cambios_;
};

}  // namespace vx
