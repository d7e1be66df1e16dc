#include <gtest/gtest.h>

#include "ApoyoUI.h"
#include "core/Version.h"
#include "ui/Acerca.h"

using namespace vx;

TEST(Acerca, TextosYMedidas) {
    TfAcerca acerca;
    EXPECT_EQ(acerca.windowTitle(), "Acerca de...");
    EXPECT_EQ(acerca.size(), QSize(273, 361));
    EXPECT_EQ(acerca.textoVersion(), QString("Versión ") + kVersionPrograma + " (x64)");
    EXPECT_FALSE(acerca.Inicial());
    acerca.show();
    // The product picture is drawn at the top.
    const QImage imagen = pruebas::captura(acerca);
    EXPECT_FALSE(pruebas::colorCercano(imagen.pixelColor(136, 132), Qt::white, 10));
}

TEST(Acerca, SeCierraSolaAlTerminarSuTiempo) {
    for (bool inicial : {false, true}) {
        TfAcerca acerca;
        acerca.setInicial(inicial);
        EXPECT_EQ(acerca.tiempoCierre(), 3500);
        EXPECT_FALSE(acerca.cierrePendiente());
        acerca.setTiempoCierre(1);
        acerca.show();
        EXPECT_TRUE(acerca.cierrePendiente());
        while (acerca.isVisible()) QCoreApplication::processEvents();
    }
}

TEST(Acerca, ComoPresentacionNoTieneBordeYSusEsquinasSonRedondas) {
    TfAcerca acerca;
    acerca.setInicial(true);
    acerca.show();
    EXPECT_TRUE(acerca.windowFlags().testFlag(Qt::FramelessWindowHint));
    const QRegion region = acerca.mask();
    EXPECT_FALSE(region.contains(QPoint(0, 0)));
    EXPECT_FALSE(region.contains(QPoint(272, 360)));
    EXPECT_TRUE(region.contains(QPoint(136, 180)));
    EXPECT_TRUE(region.contains(QPoint(15, 0)) || region.contains(QPoint(16, 0)));

    acerca.setInicial(false);
    EXPECT_FALSE(acerca.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(acerca.mask().isEmpty());
}
