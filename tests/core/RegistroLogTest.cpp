/*
 * Tests TRegistroLog, which shows log lines on a SuperficieLog as styled runs and also writes them
 * to the log file. SuperficieMemoria records each shown line and counts clearings. It can also run
 * a hook inside muestra, so a line is logged while another is still being shown. The fixture uses
 * a temporary logs folder and a clock fixed at 08:05:01 on 7 March 2026.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/log/RegistroLog.h"
#include "support/LeeArchivo.h"
#include "support/ServidorPruebas.h"

using namespace vx;
namespace fs = std::filesystem;

namespace {

// A surface that keeps the shown lines as plain text.
class SuperficieMemoria : public SuperficieLog {
public:
    std::vector<std::vector<Tramo>> lineasMostradas;
    int limpiezas = 0;
    // Runs after each line is stored, so a test can log again from inside a display.
    std::function<void()> alMostrar;

    int lineas() const override { return static_cast<int>(lineasMostradas.size()); }
    void limpia() override {
        lineasMostradas.clear();
        ++limpiezas;
    }
    void muestra(const std::vector<Tramo>& tramos) override {
        lineasMostradas.push_back(tramos);
        if (alMostrar) alMostrar();
    }
    // Joins the runs of line i into plain text; at throws if i is past the lines shown.
    std::string texto(std::size_t i) const {
        std::string t;
        for (const auto& tramo : lineasMostradas.at(i)) t += tramo.texto;
        return t;
    }
};

class RegistroLogTest : public ::testing::Test {
protected:
    pruebas::CarpetaTemporal carpeta;
    fs::path logs = carpeta.ruta() / "logs";
    SuperficieMemoria superficie;
    TRegistroLog registro{superficie, TArchivoLog(logs, [] { return deCivil({2026, 3, 7, 8, 5, 1}); })};
};

}  // namespace

TEST_F(RegistroLogTest, LaLinea501LimpiaElPanelAntesDeMostrarse) {
    // Up to 500 lines fit on the panel without a clearing.
    for (int i = 1; i <= 500; ++i) registro.Log("línea " + std::to_string(i));
    EXPECT_EQ(superficie.lineas(), 500);
    EXPECT_EQ(superficie.limpiezas, 0);

    // The 501st line clears the panel before it is shown, so it is left as the only line.
    registro.Log("línea 501");
    EXPECT_EQ(superficie.limpiezas, 1);
    ASSERT_EQ(superficie.lineas(), 1);
    EXPECT_EQ(superficie.texto(0), "línea 501");
}

TEST_F(RegistroLogTest, CadaRenglonDelTextoEsUnaLineaYElVacioAgregaUnaVacia) {
    // The text is split at \r\n into one shown line per row, and <b> makes the second row bold in
    // the normal colour.
    registro.Log("uno\r\n<b>dos");
    registro.Log("");
    ASSERT_EQ(superficie.lineas(), 3);
    EXPECT_EQ(superficie.texto(0), "uno");
    EXPECT_EQ(superficie.lineasMostradas[1], (std::vector<Tramo>{{"dos", kColorNormal, {true, false}}}));
    // An empty message adds a shown line with no runs.
    EXPECT_TRUE(superficie.lineasMostradas[2].empty());
}

TEST_F(RegistroLogTest, UnaLineaEscritaMientrasSeEscribeOtraSeDescarta) {
    // The hook logs while primera is being shown; that nested line is dropped, not shown later.
    superficie.alMostrar = [&] { registro.Log("reentrada"); };
    registro.Log("primera");
    superficie.alMostrar = nullptr;
    registro.Log("segunda");
    ASSERT_EQ(superficie.lineas(), 2);
    EXPECT_EQ(superficie.texto(0), "primera");
    EXPECT_EQ(superficie.texto(1), "segunda");
}

TEST_F(RegistroLogTest, ElErrorDeArchivoSeMuestraYElLogSigue) {
    // A file where the logs folder should be makes the file write fail.
    std::ofstream(logs) << "un archivo donde va la carpeta";
    const auto nombre = registro.NombreLog("");
    registro.Log("<> perdida en el archivo");
    // The message is still shown with its <> kept, and the file error follows as a second shown
    // line.
    ASSERT_EQ(superficie.lineas(), 2);
    EXPECT_EQ(superficie.texto(0), "<> perdida en el archivo");
    EXPECT_TRUE(superficie.texto(1).starts_with("Error I/O: ")) << superficie.texto(1);

    // Once the folder is back, logging writes to the same file name again, and the file holds only
    // the later line, time-stamped and with <b> removed.
    fs::remove(logs);
    fs::create_directory(logs);
    registro.Log("<b>sigue");
    EXPECT_EQ(superficie.lineas(), 3);
    EXPECT_EQ(pruebas::leeArchivo(nombre), "08:05:01: sigue\n");
}
