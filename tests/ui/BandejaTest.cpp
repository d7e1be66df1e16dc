// The tray on a real X display (Xvfb) with a tray host (trayer): the icon
// appears with its menu, the window hides into it after the first load and
// comes back from it; "always_show" keeps it in view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>

#include <fstream>

#include "PantallaVirtual.h"
#include "support/CarpetaDatosPrueba.h"
#include "ui/Bandeja.h"
#include "ui/Fuentes.h"
#include "ui/MainCliente.h"

using namespace vx;

namespace {

pruebas::PantallaVirtual* gPantalla = nullptr;

#define REQUIERE_BANDEJA()                                                                                  \
    if (!gPantalla->falta().empty()) GTEST_SKIP() << gPantalla->falta();                                   \
    ASSERT_TRUE(QTest::qWaitFor([] { return TBandeja::disponible(); }, 10000)) << "trayer no tomó la bandeja"

}  // namespace

TEST(Bandeja, ElIconoYSuMenuAparecen) {
    REQUIERE_BANDEJA();
    int mostrar = 0, salir = 0;
    TBandeja bandeja([] { return QString("Vexlor Cliente - empresa"); }, [&] { ++mostrar; }, [&] { ++salir; });
    EXPECT_EQ(bandeja.hint(), "Cliente");
    bandeja.muestra();
    EXPECT_TRUE(bandeja.visible());
    // Embedded by the tray host: it has a place on the screen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bandeja.icono().geometry().isValid(); }, 10000));

    bandeja.pmTray().popup(bandeja.icono().geometry().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bandeja.pmTray().isVisible(); }, 5000));
    EXPECT_EQ(bandeja.mMostrar()->text(), "Vexlor Cliente - empresa");
    const QRect item = bandeja.pmTray().actionGeometry(bandeja.mMostrar());
    QTest::mouseClick(&bandeja.pmTray(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(mostrar, 1);
    bandeja.Salir1()->trigger();
    EXPECT_EQ(salir, 1);
}

TEST(Bandeja, LaVentanaSeOcultaEnLaBandejaYVuelve) {
    REQUIERE_BANDEJA();
    pruebas::CarpetaDatosPrueba datos;
    TfMainCliente v;
    v.tHide().setInterval(50);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    v.primeraCarga(true);
    EXPECT_TRUE(v.bandeja().visible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.isVisible(); }, 5000));
    v.bandeja().mMostrar()->trigger();
    EXPECT_TRUE(v.isVisible());
    EXPECT_FALSE(v.isMinimized());

    // Minimising a loaded window hides it again.
    EstadoControlador cargado;
    cargado.cargado = true;
    v.muestraEstado(cargado);
    v.showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.isVisible(); }, 5000));
}

TEST(Bandeja, ConAlwaysShowLaVentanaNoSeOculta) {
    REQUIERE_BANDEJA();
    pruebas::CarpetaDatosPrueba datos;
    std::ofstream(datos.ruta() / "always_show");
    TfMainCliente v;
    v.tHide().setInterval(50);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    // At the left of the screen, as high as it allows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.width() == 780; }, 5000));
    EXPECT_EQ(v.height(), v.screen()->geometry().height() - 100);
    v.primeraCarga(true);
    QTest::qWait(300);
    EXPECT_TRUE(v.isVisible());
    EXPECT_TRUE(v.bandeja().visible());
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    pruebas::PantallaVirtual pantalla;
    gPantalla = &pantalla;
    if (pantalla.falta().empty()) qputenv("QT_QPA_PLATFORM", "xcb");
    else qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacion(argc, argv);
    vx::RegistraFuentes();
    return RUN_ALL_TESTS();
}
