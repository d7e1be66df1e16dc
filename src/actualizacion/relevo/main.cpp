// VexHelper: finishes an update of the program beside it. Started by the
// program that prepared the update, as
//   VexHelper <programa> [--espera PID] [--vigilancia MS] [-- argumentos...]
// it waits for that program to end, swaps the verified build in, and starts
// the program again with its arguments (rolling back a build that does not
// start). Its log goes to standard error and to .actualizacion/relevo.log.
#include <iostream>
#include <string>
#include <vector>

#include "actualizacion/DownScript.h"
#include "actualizacion/Relevo.h"
#include "core/ArchivoPrivado.h"
#include "core/Carpeta.h"
#include "core/FechaHora.h"

namespace {

class BitacoraRelevo : public vx::Bitacora {
public:
    explicit BitacoraRelevo(std::filesystem::path archivo) : archivo_(std::move(archivo)) {}
    void Log(const std::string& texto) override {
        std::cerr << texto << '\n';
        vx::anadeArchivoPrivado(archivo_, vx::textoFechaHora(vx::Reloj::now()) + " " + texto + "\n", {});
    }
    void Estatus(const std::string&, vx::Color) override {}

private:
    std::filesystem::path archivo_;
};

bool leeOpciones(int argc, char** argv, vx::OpcionesRelevo& o) {
    if (argc < 2) return false;
    o.exeName = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            o.argumentos.assign(argv + i + 1, argv + argc);
            break;
        }
        if (i + 1 >= argc) return false;
        if (a == "--espera") o.esperaProceso = std::stol(argv[++i]);
        else if (a == "--vigilancia") o.vigilancia = std::chrono::milliseconds(std::stol(argv[++i]));
        else return false;
    }
    return vx::nombreSeguro(o.exeName) && o.exeName.find('/') == std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
    vx::OpcionesRelevo opciones;
    try {
        if (!leeOpciones(argc, argv, opciones)) {
            std::cerr << "uso: VexHelper <programa> [--espera PID] [--vigilancia MS] [-- argumentos...]\n";
            return 2;
        }
    } catch (const std::exception&) {
        std::cerr << "VexHelper: número no válido\n";
        return 2;
    }
    opciones.carpetaPrograma = vx::rutaEjecutable().parent_path();
    std::filesystem::create_directories(opciones.carpetaPrograma / vx::kCarpetaActualizacion);
    BitacoraRelevo log(opciones.carpetaPrograma / vx::kCarpetaActualizacion / "relevo.log");
    return vx::TRelevo(opciones, log).ejecuta();
}
