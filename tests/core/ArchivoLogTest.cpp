/*
 * Tests the daily log file of TArchivoLog against a clock moved by hand. It checks file names
 * built from a prefix and the date, lines stamped with the time, the switch to a new file at
 * midnight, and recovery after a write error. Each test gets a fresh temporary folder, and the log
 * writes into its logs subfolder.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/log/ArchivoLog.h"
#include "support/LeeArchivo.h"
#include "support/ServidorPruebas.h"

using namespace vx;
namespace fs = std::filesystem;

namespace {

// A clock the test moves by hand.
struct RelojManual {
    // The clock starts at 08:05:01 on 7 March 2026, the date and time that the expected names and
    // lines show.
    Instante ahora = deCivil({2026, 3, 7, 8, 5, 1});
    RelojLog reloj() {
        // The lambda captures this, so any later change to ahora is seen on the next read.
        return [this] { return ahora; };
    }
};

class ArchivoLogTest : public ::testing::Test {
protected:
    pruebas::CarpetaTemporal carpeta;
    fs::path logs = carpeta.ruta() / "logs";
    RelojManual reloj;
    // Members initialise in declaration order, so logs and reloj already exist when archivo is
    // built.
    TArchivoLog archivo{logs, reloj.reloj()};
};

}  // namespace

TEST_F(ArchivoLogTest, NombresDeArchivo) {
    struct Caso {
        std::string prefijo, nombre;
    };
    // Characters such as : * ? < > , " and / are dropped from the prefix. An empty prefix, or one
    // left empty after dropping, gives the bare date with no dash.
    for (const Caso& c : {Caso{"S", "S-2026_03_07.log"}, Caso{"", "2026_03_07.log"},
                          Caso{"Suc:1*?", "Suc1-2026_03_07.log"}, Caso{"<a>,\"b\"", "ab-2026_03_07.log"},
                          Caso{"../otra/carpeta", "..otracarpeta-2026_03_07.log"}, Caso{":*", "2026_03_07.log"}}) {
        EXPECT_EQ(archivo.NombreLog(c.prefijo), (logs / c.nombre).string()) << c.prefijo;
    }
    // Naming the log creates the logs folder and turns saving on.
    EXPECT_TRUE(fs::is_directory(logs));
    EXPECT_TRUE(archivo.guardando());
    EXPECT_EQ(archivo.FechaLocal(), std::chrono::year{2026} / 3 / 7);
}

TEST_F(ArchivoLogTest, SinNombreNoEscribe) {
    // Before a name is set, writing does nothing, reports no error and does not even create the
    // folder.
    EXPECT_EQ(archivo.escribe("línea"), std::nullopt);
    EXPECT_FALSE(fs::exists(logs));
}

TEST_F(ArchivoLogTest, LineasConHoraYSinMarcadoresRemovibles) {
    const auto nombre = archivo.NombreLog("S");
    // The expected text shows that <> is kept, <b> and <f> are removed, an empty line gets no
    // time, and \r\n becomes \n.
    for (const char* texto : {"<> Error de conexión", "<b>Sucursal: Centro", "", "Replicando <f>hoy", "uno\r\ndos"})
        ASSERT_EQ(archivo.escribe(texto), std::nullopt);
    EXPECT_EQ(pruebas::leeArchivo(nombre),
              "08:05:01: <> Error de conexión\n"
              "08:05:01: Sucursal: Centro\n"
              "\n"
              "08:05:01: Replicando hoy\n"
              "08:05:01: uno\ndos\n");
}

TEST_F(ArchivoLogTest, LaPrimeraLineaTrasLaMedianocheAbreElArchivoDelNuevoDia) {
    reloj.ahora = deCivil({2026, 3, 7, 23, 59, 59});
    const auto ayer = archivo.NombreLog("S");
    ASSERT_EQ(archivo.escribe("antes"), std::nullopt);
    // The date changes between two writes. The second write goes to the new day's file, and the
    // earlier file keeps only its own line.
    reloj.ahora = deCivil({2026, 3, 8, 0, 0, 1});
    ASSERT_EQ(archivo.escribe("después"), std::nullopt);

    EXPECT_EQ(pruebas::leeArchivo(ayer), "23:59:59: antes\n");
    EXPECT_EQ(archivo.archivo(), (logs / "S-2026_03_08.log").string());
    EXPECT_EQ(pruebas::leeArchivo(archivo.archivo()), "00:00:01: después\n");
    EXPECT_EQ(archivo.FechaLocal(), std::chrono::year{2026} / 3 / 8);
}

// Folder permissions do not stop root, so the failures are made with paths
// that no user can open as a file.
TEST_F(ArchivoLogTest, UnErrorDeEscrituraSeInformaYElLogSigue) {
    struct Caso {
        const char* nombre;
        std::function<void(const fs::path& archivo)> bloquea, libera;
    };
    const Caso casos[] = {
        {"la carpeta logs es un archivo",
         [&](const fs::path&) { std::ofstream(logs) << "x"; },
         [&](const fs::path&) { fs::remove(logs), fs::create_directory(logs); }},
        {"el archivo del día es una carpeta", [](const fs::path& a) { fs::create_directories(a); },
         [](const fs::path& a) { fs::remove(a); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case starts with no logs folder.
        fs::remove_all(logs);
        const fs::path nombre = logs / "S-2026_03_07.log";
        // The path is blocked before the name is set, and the error must come back from escribe
        // naming the day's file.
        c.bloquea(nombre);
        archivo.NombreLog("S");

        const auto error = archivo.escribe("perdida");
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(error->find(nombre.string()), std::string::npos) << *error;

        // Once the path is unblocked, the next write succeeds and the lost line never reaches the
        // file.
        c.libera(nombre);
        EXPECT_EQ(archivo.escribe("sigue"), std::nullopt);
        EXPECT_EQ(pruebas::leeArchivo(nombre), "08:05:01: sigue\n");
    }
}
