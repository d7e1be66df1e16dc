#pragma once
// An update scene in a temporary folder: an installed build (a stand-in
// program that writes "vieja" and its arguments to the file it is given, and
// the restart helper), a newer build (the stand-in writing "nueva", and a data
// file) published and signed into an update area, and a plain HTTP server on
// loopback that serves the area.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "actualizacion/Actualizar.h"
#include "actualizacion/Firma.h"
#include "support/ServidorHttpPrueba.h"
#include "support/ServidorPruebas.h"

namespace vx::pruebas {

struct PublicacionPrueba {
    static constexpr const char* kVersionNueva = "9.0.0.1";
    static constexpr const char* kVersionInstalada = "4.12.2.0";

    // `codigoNueva`: the exit code of the new build's stand-in.
    explicit PublicacionPrueba(int codigoNueva = 0);

    // A stand-in program: writes "<etiqueta> <args>" into the file of its
    // first argument and ends with `codigo`.
    static void escribePrograma(const std::filesystem::path& archivo, const std::string& etiqueta, int codigo);
    // The published version's folder and the update area's root.
    std::filesystem::path carpetaVersion() const;
    std::filesystem::path areaActualizacion() const { return area / "vexlor2025"; }
    // The parameters of an update of the installed build from this server.
    ParametrosActualizacion parametros() const;
    // Every regular file of the installed build with the SHA-256 of its contents.
    std::map<std::string, std::string> instalado() const;

    CarpetaTemporal raiz;
    std::filesystem::path area = raiz.ruta() / "area";
    std::filesystem::path programa = raiz.ruta() / "programa";
    std::filesystem::path compilacion = raiz.ruta() / "compilacion";
    std::filesystem::path salida = raiz.ruta() / "salida.txt";
    LlavesPublicador llaves = generaLlaves();
    std::unique_ptr<ServidorHttpPrueba> http;
};

}  // namespace vx::pruebas
