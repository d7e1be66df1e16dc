/*
 * These tests check that the program's fonts are registered in the running application with the
 * family, weight and sizes that fuenteLog and hrFont request. They also check that registraFuente
 * reports each kind of bad resource with its own ErrorFuente message.
 */
#include <gtest/gtest.h>

#include <QFontInfo>

#include <filesystem>
#include <fstream>

#include "support/ServidorPruebas.h"
#include "ui/Fuentes.h"

using namespace vx;
namespace fs = std::filesystem;

TEST(Fuentes, LasFuentesDelProgramaQuedanRegistradas) {
    const QFontInfo log(fuenteLog());
    EXPECT_EQ(log.family(), "JetBrains Mono");
    EXPECT_EQ(log.weight(), QFont::Light);
    EXPECT_EQ(log.pointSize(), 11);
    const QFontInfo banner(hrFont());
    EXPECT_EQ(banner.family(), "Noto Sans");
    EXPECT_EQ(banner.pixelSize(), 13);
}

TEST(Fuentes, ErroresDelRecursoDeFuente) {
    pruebas::CarpetaTemporal carpeta;
    const fs::path vacio = carpeta.ruta() / "vacio.ttf", basura = carpeta.ruta() / "basura.ttf";
    std::ofstream{vacio};
    std::ofstream(basura) << "esto no es una fuente";
    struct Caso {
        fs::path ruta;
        std::string error;
    };
    // The four cases are a missing path, a directory, an empty file and a file that is not a font.
    // Only the missing-path message quotes the resource name that was passed.
    const Caso casos[] = {
        {carpeta.ruta() / "no-existe.ttf", "No se encontró el recurso \"JETBRAINS\"."},
        {carpeta.ruta(), "No se pudo cargar el recurso de fuente."},
        {vacio, "Recurso de fuente inválido."},
        {basura, "No se pudo registrar la fuente en memoria."},
    };
    for (const Caso& c : casos) {
        try {
            registraFuente("JETBRAINS", QString::fromStdString(c.ruta.string()));
            // This line is reached only if registraFuente returned normally, which no case may do.
            ADD_FAILURE() << "sin error: " << c.ruta;
        } catch (const ErrorFuente& e) {
            EXPECT_EQ(e.what(), c.error);
        }
    }
}
