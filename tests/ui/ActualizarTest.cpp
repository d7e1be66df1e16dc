// The update window against a signed build served on loopback.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QSignalSpy>
#include <QTest>

#include "support/PublicacionPrueba.h"
#include "ui/Actualizar.h"

using namespace vx;

namespace {

// The upper bound for each QTRY wait. Loopback checks and downloads normally end far sooner.
constexpr int kEsperaMs = 30000;

}  // namespace

TEST(TfActualizar, MuestraLaVersionNuevaYDejaListoElReinicio) {
    pruebas::PublicacionPrueba p;
    TfActualizar ventana(p.parametros());
    std::string comando;
    ventana.setAlListo([&](const std::string& c) { comando = c; });
    // The button stays disabled until the check for a newer build has finished.
    EXPECT_FALSE(ventana.boton()->isEnabled());
    ventana.show();
    EXPECT_EQ(ventana.windowTitle(), "Actualizar - versión actual: 4.12.2.0");
    QTRY_VERIFY_WITH_TIMEOUT(ventana.boton()->isEnabled(), kEsperaMs);
    EXPECT_EQ(ventana.estatus(), "Hay una versión nueva de Vexlor: 9.0.0.1");
    EXPECT_EQ(ventana.cambios(), "Versión 9.0.0.1: nuevas tarifas.\n");

    QTest::mouseClick(ventana.boton(), Qt::LeftButton);
    // The download and install end by handing a restart command to the callback. The test only
    // looks for the helper's name in it.
    QTRY_VERIFY_WITH_TIMEOUT(!comando.empty(), kEsperaMs);
    EXPECT_NE(comando.find("VexHelper"), std::string::npos);
    EXPECT_EQ(ventana.estatus(), "Reiniciando Vexlor...");
    EXPECT_EQ(ventana.progreso()->value(), ventana.progreso()->maximum());
    // The downloaded update is left in the program folder, ready for the restart.
    EXPECT_TRUE(std::filesystem::exists(p.programa / "VexlorCliente.upd"));
}

TEST(TfActualizar, SinElAccesoNoSeDescargaYUnFalloDejaReintentar) {
    pruebas::PublicacionPrueba p;
    // Removing the script's signature makes installation fail after download, which lets the retry
    // path be tested.
    std::filesystem::remove(p.carpetaVersion() / "script_cte.firma");
    TfActualizar ventana(p.parametros());
    bool acceso = false, listo = false;
    int preguntas = 0;
    ventana.setPideAcceso([&] { return acceso; });
    ventana.setAlListo([&](const std::string&) { listo = true; });
    // The comma expression counts each question and always answers no.
    ventana.setConfirma([&](const QString&, const QString&) { return ++preguntas, false; });
    ventana.show();
    QTRY_VERIFY_WITH_TIMEOUT(ventana.boton()->isEnabled(), kEsperaMs);

    QTest::mouseClick(ventana.boton(), Qt::LeftButton);
    // With the access callback returning false, the click returns before anything starts, so the
    // button stays enabled.
    EXPECT_TRUE(ventana.boton()->isEnabled()) << "the login was refused: nothing starts";

    acceso = true;
    QTest::mouseClick(ventana.boton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(ventana.boton()->isEnabled(), kEsperaMs);
    EXPECT_TRUE(ventana.estatus().contains("No se instaló la versión 9.0.0.1")) << ventana.estatus().toStdString();
    EXPECT_TRUE(ventana.cambios().contains("La actualización no está firmada")) << ventana.cambios().toStdString();
    // A failed install never reaches the restart callback and leaves no update file behind.
    EXPECT_FALSE(listo);
    EXPECT_FALSE(std::filesystem::exists(p.programa / "VexlorCliente.upd"));
    // Nothing under way: the window closes without a question.
    ventana.close();
    EXPECT_EQ(preguntas, 0);
    EXPECT_FALSE(ventana.isVisible());
}
