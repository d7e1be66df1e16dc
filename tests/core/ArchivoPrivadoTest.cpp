// The program's own files: created for their owner only, rotated by size
// with a bounded number of old files, and never written to a folder the
// program was not given.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "core/ArchivoDepuracion.h"
#include "core/ArchivoPrivado.h"
#include "core/Carpeta.h"
#include "core/log/ArchivoLog.h"
#include "support/CarpetaDatosPrueba.h"
#include "support/LeeArchivo.h"
#include "support/ServidorPruebas.h"

using namespace vx;
namespace fs = std::filesystem;

namespace {

// Returns the permission bits of p, or 0 when stat fails, so a missing file never matches 0600.
unsigned modo(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 0777u : 0u;
}

}  // namespace

TEST(ArchivoPrivado, SoloSuDuenoLoLeeAunqueYaExistiera) {
    pruebas::CarpetaTemporal carpeta;
    const auto nuevo = carpeta.ruta() / "nuevo.log";
    const auto viejo = carpeta.ruta() / "viejo.log";
    std::ofstream(viejo) << "antes\n";
    // The old file starts out readable by group and others, mode 0644.
    fs::permissions(viejo, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::others_read);
    // Appending sets both files to 0600, and the old file keeps its earlier content.
    for (const auto& p : {nuevo, viejo}) {
        EXPECT_EQ(anadeArchivoPrivado(p, "línea\n", {}), std::nullopt);
        EXPECT_EQ(modo(p), 0600u) << p;
    }
    EXPECT_EQ(pruebas::leeArchivo(viejo), "antes\nlínea\n");
}

TEST(ArchivoPrivado, RotaPorTamanoYGuardaPocosRotados) {
    pruebas::CarpetaTemporal carpeta;
    const auto archivo = carpeta.ruta() / "Vexlor-2026_03_07.log";
    // Each line is 10 bytes and the heading 2, so once a file holds one line it is already over
    // the limit. Each later line starts a new file: the current file becomes .1, .1 becomes .2,
    // and the old .2 is deleted.
    const LimiteArchivo limite{.bytes = 10, .rotados = 2};
    for (const char* linea : {"uno......\n", "dos......\n", "tres.....\n", "cuatro...\n"})
        ASSERT_EQ(anadeArchivoPrivado(archivo, linea, limite, "#\n"), std::nullopt);
    EXPECT_EQ(pruebas::leeArchivo(archivo), "#\ncuatro...\n") << "a new file begins with its heading";
    // The index goes before .log, so the daily name stays a prefix of the rotated name.
    EXPECT_EQ(nombreRotado(archivo, 1).filename(), "Vexlor-2026_03_07.1.log") << "the daily name stays";
    EXPECT_EQ(pruebas::leeArchivo(nombreRotado(archivo, 1)), "#\ntres.....\n");
    EXPECT_EQ(pruebas::leeArchivo(nombreRotado(archivo, 2)), "#\ndos......\n");
    EXPECT_FALSE(fs::exists(nombreRotado(archivo, 3))) << "the oldest goes";
    EXPECT_EQ(modo(nombreRotado(archivo, 1)), 0600u);
}

TEST(ArchivoPrivado, ElLogDelDiaRotaPorTamano) {
    pruebas::CarpetaTemporal carpeta;
    // Each stamped line is 19 bytes in UTF-8. The second line still goes in after 19 bytes, and
    // the third finds 38 bytes, over 30, and starts a new file.
    TArchivoLog log(carpeta.ruta(), [] { return deCivil({2026, 3, 7, 8, 5, 1}); }, {.bytes = 30, .rotados = 1});
    const fs::path nombre = log.NombreLog("S");
    for (int i = 0; i < 3; ++i) ASSERT_EQ(log.escribe("línea " + std::to_string(i)), std::nullopt);
    EXPECT_EQ(pruebas::leeArchivo(nombre), "08:05:01: línea 2\n");
    EXPECT_EQ(pruebas::leeArchivo(nombreRotado(nombre, 1)), "08:05:01: línea 0\n08:05:01: línea 1\n");
    EXPECT_EQ(modo(nombre), 0600u);
}

TEST(ArchivoPrivado, ElArchivoDeDepuracionEsPrivado) {
    // The test data folder is where the debug file lands, as the path below shows.
    pruebas::CarpetaDatosPrueba datos;
    agregaReporteDepuracion("select 1");
    const auto archivo = datos.ruta() / kNombreArchivoDepuracion;
    EXPECT_EQ(modo(archivo), 0600u);
    EXPECT_EQ(leeReportesDepuracion(archivo), std::vector<std::string>{"select 1"});
}

// Without a data folder nothing lands in the current directory (a debug file
// was once committed at the repository's root that way).
TEST(CarpetaDatos, SinCarpetaNadaVaAlDirectorioActual) {
    pruebas::CarpetaTemporal actual;
    const fs::path anterior = fs::current_path();
    pruebas::CarpetaDatosPrueba guarda;  // restores the folder afterwards
    // With an empty data folder, carpetaDatos throws, and neither the debug report nor the unnamed
    // log may write anything.
    fijaCarpetaDatos({});
    // The current directory moves to an empty folder, which must still be empty at the end.
    fs::current_path(actual.ruta());
    EXPECT_THROW(carpetaDatos(), std::runtime_error);
    agregaReporteDepuracion("select 1");
    TArchivoLog log;
    EXPECT_EQ(log.NombreLog("S"), "");
    EXPECT_EQ(log.escribe("línea"), std::nullopt);
    // The previous directory is restored before the final check.
    fs::current_path(anterior);
    EXPECT_TRUE(fs::is_empty(actual.ruta()));
}
