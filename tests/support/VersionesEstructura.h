#pragma once
// The structure version this program installs and one newer than it, for
// tests of the start-up checks that must not change with every new version.
#include <cstdio>
#include <string>

#include "schema/VerificaBase.h"

namespace vx::pruebas {

inline std::string versionActual() { return esquema::kVersionEstructura; }

inline std::string versionPosterior() {
    char texto[16];
    std::snprintf(texto, sizeof texto, "%06d", std::stoi(esquema::kVersionEstructura) + 1);
    return texto;
}

}  // namespace vx::pruebas
