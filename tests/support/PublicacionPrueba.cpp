/*
 * Builds the update scene that the header declares. The installed build and the newer build are
 * laid out as shell scripts. The newer build is then published and signed into the update area,
 * and only after that is the HTTP server created, so it starts once the published files exist.
 * parametros() and instalado() read the finished scene.
 */
#include "support/PublicacionPrueba.h"

#include <fstream>

#include "actualizacion/DownScript.h"
#include "actualizacion/Publicador.h"

namespace vx::pruebas {

namespace fs = std::filesystem;

PublicacionPrueba::PublicacionPrueba(int codigoNueva) {
    fs::create_directories(programa);
    fs::create_directories(compilacion / "datos");
    escribePrograma(programa / "VexlorCliente", "vieja", 0);
    // The helper is copied from the path that the build supplies in VEXHELPER_EXE; copy_file
    // throws if the target already exists.
    fs::copy_file(VEXHELPER_EXE, programa / "VexHelper");
    escribePrograma(compilacion / "VexlorCliente", "nueva", codigoNueva);
    std::ofstream(compilacion / "datos" / "tarifas.txt") << "tarifa 1\n";
    const fs::path cambios = raiz.ruta() / "cambios.txt";
    std::ofstream(cambios) << "Versión 9.0.0.1: nuevas tarifas.\n";
    publica({compilacion, areaActualizacion(), kVersionNueva, cambios}, llaves.privadaPem);
    http = std::make_unique<ServidorHttpPrueba>(area);
}

void PublicacionPrueba::escribePrograma(const fs::path& archivo, const std::string& etiqueta, int codigo) {
    // The script writes its label and all its arguments into the file named by its first argument,
    // then exits with codigo. For example, label vieja with the argument out.txt leaves "vieja
    // out.txt" in out.txt.
    std::ofstream(archivo) << "#!/bin/sh\necho \"" << etiqueta << " $*\" > \"$1\"\nexit " << codigo << "\n";
    fs::permissions(archivo, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

fs::path PublicacionPrueba::carpetaVersion() const {
    return areaActualizacion() / (std::string("cte_") + kVersionNueva);
}

ParametrosActualizacion PublicacionPrueba::parametros() const {
    ParametrosActualizacion p;
    p.url = http->url() + "vexlor2025/";
    p.clavePublica = llaves.publica;
    p.carpetaPrograma = programa;
    p.versionActual = kVersionInstalada;
    p.argumentosPrograma = {salida.string()};
    return p;
}

std::map<std::string, std::string> PublicacionPrueba::instalado() const {
    std::map<std::string, std::string> r;
    // Files under the update folder inside the program folder are skipped by checking their first
    // path component, so the map holds only the installed build itself.
    for (const auto& e : fs::recursive_directory_iterator(programa))
        if (e.is_regular_file() && fs::relative(e.path(), programa).begin()->string() != kCarpetaActualizacion)
            r[fs::relative(e.path(), programa).string()] = sha256Archivo(e.path());
    return r;
}

}  // namespace vx::pruebas
