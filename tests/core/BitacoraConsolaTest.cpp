/*
 * Tests TBitacoraConsola, which writes each logged line to a given output stream and to a log file
 * named after the clock's date, with each line prefixed by the time. The fixture sends output into
 * a string stream and gives TArchivoLog a temporary logs folder and a clock fixed at 7 March 2026
 * 08:05:01, so every expected line starts with "08:05:01: ". The tests cover the file name and
 * marker removal, lines logged from several threads, the status callback, and what happens when a
 * plain file sits where the logs folder should be.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "core/Texto.h"
#include "core/log/BitacoraConsola.h"
#include "support/LeeArchivo.h"
#include "support/ServidorPruebas.h"

using namespace vx;
namespace fs = std::filesystem;

namespace {

class BitacoraConsolaTest : public ::testing::Test {
protected:
    pruebas::CarpetaTemporal carpeta;
    std::ostringstream salida;
    // The clock lambda sets both the date in the file name and the time prefix of each line, so
    // changing it changes every expected string below.
    TBitacoraConsola bitacora{salida,
                              TArchivoLog(carpeta.ruta() / "logs", [] { return deCivil({2026, 3, 7, 8, 5, 1}); })};

    // Clears the process-wide message callback that one test installs with fijaProcMsg, so it
    // cannot reach later tests after the locals it captured are gone.
    void TearDown() override { fijaProcMsg(nullptr); }
};

}  // namespace

TEST_F(BitacoraConsolaTest, CadaLineaVaAlArchivoYALaSalidaConSuHora) {
    const auto nombre = bitacora.NombreLog("Servidor");
    EXPECT_EQ(fs::path(nombre).filename(), "Servidor-2026_03_07.log");
    // The <i> marker is dropped from the written text and the time prefix takes its place.
    bitacora.Log("<i>Desconectado");
    // The empty message still writes its own newline with no time prefix, which is why the
    // expected output ends in two newlines.
    bitacora.Log("");
    EXPECT_EQ(salida.str(), "08:05:01: Desconectado\n\n");
    // The file receives byte for byte what the stream received.
    EXPECT_EQ(pruebas::leeArchivo(nombre), salida.str());
}

TEST_F(BitacoraConsolaTest, LineasDeVariosHilosLleganCompletas) {
    const auto nombre = bitacora.NombreLog("S");
    constexpr int kHilos = 4, kLineas = 250;
    {
        // The jthreads join when this vector leaves the inner scope, so every line is written
        // before the file is read.
        std::vector<std::jthread> hilos;
        for (int h = 0; h < kHilos; ++h)
            hilos.emplace_back([&, h] {
                for (int i = 0; i < kLineas; ++i) bitacora.Log("hilo " + std::to_string(h) + " línea " + std::to_string(i));
            });
    }
    const auto lineas = divideLineas(pruebas::leeArchivo(nombre));
    // 4 threads times 250 lines gives 1000 lines: none lost and none merged, since a torn line
    // would fail the scan below.
    ASSERT_EQ(lineas.size(), std::size_t{kHilos * kLineas});
    std::vector<int> siguiente(kHilos, 0);
    for (const auto& l : lineas) {
        int h = -1, i = -1;
        ASSERT_EQ(std::sscanf(l.c_str(), "08:05:01: hilo %d línea %d", &h, &i), 2) << l;
        // siguiente[h] holds the index thread h should show next, so each thread's lines must
        // appear in order while different threads may interleave.
        EXPECT_EQ(i, siguiente.at(h)++) << "el orden de un hilo se conserva";
    }
}

TEST_F(BitacoraConsolaTest, ElEstatusLlegaAlCallbackDelProceso) {
    std::string recibido;
    Color color = 0;
    fijaProcMsg([&](const std::string& m, Color c) {
        recibido = m;
        color = c;
    });
    bitacora.Estatus("Listo", kColorRojo);
    EXPECT_EQ(recibido, "Listo");
    EXPECT_EQ(color, kColorRojo);
    EXPECT_EQ(bitacora.Mensaje(), "Listo");
    // Estatus hands the text and colour to the callback, keeps the text for Mensaje, and leaves
    // the state at cnInactivo.
    EXPECT_EQ(bitacora.Estado(), TCntEstatus::cnInactivo);
}

TEST_F(BitacoraConsolaTest, ElErrorDeArchivoVaALaSalida) {
    // A plain file named logs takes the place of the folder the log file needs, so writing to the
    // file fails.
    std::ofstream(carpeta.ruta() / "logs") << "x";
    bitacora.NombreLog("S");
    bitacora.Log("perdida");
    bitacora.Log("otra");
    const auto lineas = divideLineas(salida.str());
    // Two messages give four lines: each message still reaches the output, and a time-stamped I/O
    // error follows the first; the fourth line is not checked.
    ASSERT_EQ(lineas.size(), 4u);
    EXPECT_EQ(lineas[0], "08:05:01: perdida");
    EXPECT_TRUE(lineas[1].starts_with("08:05:01: Error I/O: ")) << lineas[1];
    EXPECT_EQ(lineas[2], "08:05:01: otra");
}
