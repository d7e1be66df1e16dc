// vexlor-publica: publishes a signed build for the update server.
//   vexlor-publica --genera-llave LLAVE
//       creates the publisher's private key (mode 0600) and prints the public
//       key, the value of [actualizacion] clave_publica on the branches
//   vexlor-publica --llave-publica LLAVE
//       prints the public key of an existing private key
//   vexlor-publica --llave LLAVE --version V --compilacion CARPETA --area AREA [--cambios ARCHIVO]
//       copies the build into AREA/cte_V, writes its signed download list and
//       announces V in AREA/cliente49
// The private key is never printed or logged.
#include <iostream>
#include <map>
#include <string>

#include "actualizacion/Firma.h"
#include "actualizacion/Publicador.h"

namespace {

constexpr const char* kUso =
    "uso: vexlor-publica --genera-llave LLAVE\n"
    "     vexlor-publica --llave-publica LLAVE\n"
    "     vexlor-publica --llave LLAVE --version V --compilacion CARPETA --area AREA [--cambios ARCHIVO]\n";

bool leeOpciones(int argc, char** argv, std::map<std::string, std::string>& o) {
    for (int i = 1; i < argc; i += 2) {
        const std::string a = argv[i];
        if (a.rfind("--", 0) != 0 || i + 1 >= argc) return false;
        o[a.substr(2)] = argv[i + 1];
    }
    return !o.empty();
}

int ejecuta(std::map<std::string, std::string>& o) {
    if (o.count("genera-llave")) {
        const vx::LlavesPublicador llaves = vx::generaLlaves();
        vx::guardaLlavePrivada(o["genera-llave"], llaves.privadaPem);
        std::cout << llaves.publica << '\n';
        return 0;
    }
    if (o.count("llave-publica")) {
        std::cout << vx::llavePublicaDe(vx::leeLlavePrivada(o["llave-publica"])) << '\n';
        return 0;
    }
    for (const char* requerida : {"llave", "version", "compilacion", "area"}) {
        if (!o.count(requerida)) {
            std::cerr << kUso;
            return 2;
        }
    }
    const vx::Secreto llave = vx::leeLlavePrivada(o["llave"]);
    vx::publica({o["compilacion"], o["area"], o["version"], o.count("cambios") ? o["cambios"] : ""}, llave);
    std::cout << "Se publicó la versión " << o["version"] << " en " << o["area"] << '\n';
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> opciones;
    if (!leeOpciones(argc, argv, opciones)) {
        std::cerr << kUso;
        return 2;
    }
    try {
        return ejecuta(opciones);
    } catch (const std::exception& e) {
        std::cerr << "vexlor-publica: " << e.what() << '\n';
        return 1;
    }
}
