/*
 * Checks the about window: its title, its fixed size, its version text and that its picture is
 * drawn. It also checks that the window closes itself on a timer in both modes, and that in the
 * startup mode set by setInicial(true) it has no frame and uses a rounded mask. The close time and
 * the mask are only examined after show(), because the first close-mode test shows them changing
 * at that moment.
 */
#include <gtest/gtest.h>

#include <QSysInfo>
#include <chrono>
#include <utility>

#include "ApoyoUI.h"
#include "core/Version.h"
#include "ui/Acerca.h"

using namespace vx;

TEST(Acerca, TextosYMedidas) {
    TfAcerca acerca;
    EXPECT_EQ(acerca.windowTitle(), "Acerca de...");
    // The size is fixed, so the mask test below takes (272, 360) as the bottom-right pixel and
    // (136, 180) as the centre.
    EXPECT_EQ(acerca.size(), QSize(273, 361));
    EXPECT_EQ(acerca.textoVersion(), QString("Versión ") + kVersionPrograma + " (" +
                                         nombreArquitectura(QSysInfo::buildCpuArchitecture()) + ")");
    EXPECT_FALSE(acerca.Inicial());
    acerca.show();
    // The product picture is drawn at the top.
    const QImage imagen = pruebas::captura(acerca);
    // Column 136 is the middle of the 273-pixel width. Any channel more than 10 away from white
    // means something is painted there.
    EXPECT_FALSE(pruebas::colorCercano(imagen.pixelColor(136, 132), Qt::white, 10));
}

TEST(Acerca, NombreDeLaArquitectura) {
    const std::pair<const char*, const char*> casos[] = {
        {"x86_64", "x64"}, {"i386", "x86"}, {"arm64", "arm64"}, {"riscv64", "riscv64"}};
    for (const auto& [cpu, nombre] : casos) EXPECT_EQ(nombreArquitectura(cpu), nombre) << cpu;
}

TEST(Acerca, SeCierraSolaAlTerminarSuTiempo) {
    for (bool inicial : {false, true}) {
        TfAcerca acerca;
        acerca.setInicial(inicial);
        // The default close time is the same in both modes, and nothing is scheduled until the
        // window is shown.
        EXPECT_EQ(acerca.tiempoCierre(), 3500);
        EXPECT_FALSE(acerca.cierrePendiente());
        acerca.setTiempoCierre(1);
        acerca.show();
        EXPECT_TRUE(acerca.cierrePendiente());
        // A guard against a hang, not a measure: the window closes after 1 ms.
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Each processEvents call blocks for at most 50 ms, so the loop notices within that time
        // that the 1 ms timer has hidden the window.
        while (acerca.isVisible() && std::chrono::steady_clock::now() < limite)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_FALSE(acerca.isVisible()) << "still open 30 s after its 1 ms close time";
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
    // Either of two points along the top edge is accepted, so the check does not depend on how the
    // corner curve rounds to whole pixels.
    EXPECT_TRUE(region.contains(QPoint(15, 0)) || region.contains(QPoint(16, 0)));

    // Leaving startup mode at once restores the frame and clears the mask.
    acerca.setInicial(false);
    EXPECT_FALSE(acerca.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(acerca.mask().isEmpty());
}
