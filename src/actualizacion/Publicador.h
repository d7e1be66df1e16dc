#pragma once
// Publishing a build for the update server: copies every file of a build
// folder into the version's folder of the update area, writes the download
// list with each file's SHA-256 and mode, signs it with the publisher's
// private key, adds the change log and finally announces the version (the
// version file is written last, so clients never see a half-published build).
#include <filesystem>
#include <string>

#include "actualizacion/Actualizar.h"
#include "core/Secreto.h"

namespace vx {

struct Publicacion {
    std::filesystem::path compilacion;  // the build's files
    std::filesystem::path area;         // the update area the server serves
    std::string version;
    std::filesystem::path cambios;      // the change log (optional)
};

// Throws std::runtime_error (or ErrorFirma) with the reason.
void publica(const Publicacion& p, const Secreto& llavePrivadaPem,
             const ParametrosActualizacion& nombres = ParametrosActualizacion());

}  // namespace vx
