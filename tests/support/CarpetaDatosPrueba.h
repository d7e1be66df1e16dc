/*
 * Points the data folder at a fresh temporary folder while the object lives, then fixes back
 * whatever folder was set before.
 */
#pragma once
// A temporary data folder for one test, restored afterwards.
#include <filesystem>

#include "core/Carpeta.h"
#include "support/ServidorPruebas.h"

namespace vx::pruebas {

struct CarpetaDatosPrueba {
    CarpetaTemporal carpeta;
    // Read before the constructor body changes it; when no folder was fixed, this is an empty
    // path, which the destructor passes back.
    std::filesystem::path anterior = carpetaDatosFijada().value_or(std::filesystem::path());
    CarpetaDatosPrueba() { fijaCarpetaDatos(carpeta.ruta()); }
    ~CarpetaDatosPrueba() { fijaCarpetaDatos(anterior); }
    CarpetaDatosPrueba(const CarpetaDatosPrueba&) = delete;
    CarpetaDatosPrueba& operator=(const CarpetaDatosPrueba&) = delete;
    const std::filesystem::path& ruta() const { return carpeta.ruta(); }
};

}  // namespace vx::pruebas
