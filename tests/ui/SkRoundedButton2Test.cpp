/*
 * Tests of TRoundedSkButton that drive it with QTest mouse events and read pixels from
 * pruebas::captura. Each test gets a fresh fixture: an 89x26 button with a caption, an up and a
 * pressed colour, and an onClick callback that counts clicks. The tests check when the click
 * fires, that a disabled button ignores input, which colours each state paints, and that the icon
 * and caption move one pixel while pressed.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "ApoyoUI.h"
#include "ui/SkRoundedButton2.h"

using namespace vx;

namespace {

// Up and pressed background colours, kept distinct so a colour check can tell the two states
// apart.
const QColor kColor(0xF0, 0xF8, 0xFF), kColorDown(0x00, 0xBF, 0xFF);
// A solid red 10x10 icon, so every pixel the icon covers is pure red.
const QByteArray kIconoRojo =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="#FF0000"/></svg>)";

class BotonTest : public ::testing::Test {
protected:
    TRoundedSkButton boton;
    int clics = 0;
    // Where the caption and the icon are drawn, clear of the outline and its
    // rounded corners.
    const QRect zonaTexto{16, 4, 89 - 16 - 8, 26 - 4 - 5};
    // The icon's 10x10 square, covering x and y from 3 to 12.
    const QRect zonaIcono{3, 3, 10, 10};

    void SetUp() override {
        boton.resize(89, 26);
        boton.setCaption("Conectar");
        boton.setColor(kColor);
        boton.setColorDown(kColorDown);
        boton.setOnClick([this] { ++clics; });
    }
};

}  // namespace

TEST_F(BotonTest, ElClicLlegaAlSoltar) {
    QTest::mousePress(&boton, Qt::LeftButton);
    // The press only sets the pressed state; the callback has not run yet.
    EXPECT_TRUE(boton.presionado());
    EXPECT_EQ(clics, 0);
    QTest::mouseRelease(&boton, Qt::LeftButton);
    EXPECT_FALSE(boton.presionado());
    EXPECT_EQ(clics, 1);
}

TEST_F(BotonTest, DeshabilitadoNoHaceNada) {
    boton.setEnabled(false);
    QTest::mouseClick(&boton, Qt::LeftButton);
    EXPECT_EQ(clics, 0);

    // Pressed while enabled, released once disabled.
    boton.setEnabled(true);
    QTest::mousePress(&boton, Qt::LeftButton);
    // Disabling in the middle of a press must both drop the release and clear the pressed state.
    boton.setEnabled(false);
    QTest::mouseRelease(&boton, Qt::LeftButton);
    EXPECT_EQ(clics, 0);
    EXPECT_FALSE(boton.presionado());
}

TEST_F(BotonTest, ColoresDeFondoYTexto) {
    // Pixel (6,13) sits at mid-height, left of the caption zone and below the icon zone, so it
    // shows only the background.
    const auto fondo = [&] { return pruebas::captura(boton).pixelColor(6, 13); };
    EXPECT_TRUE(pruebas::colorCercano(fondo(), kColor));
    QTest::mousePress(&boton, Qt::LeftButton);
    EXPECT_TRUE(pruebas::colorCercano(fondo(), kColorDown));
    QTest::mouseRelease(&boton, Qt::LeftButton);

    boton.setEnabled(false);
    const QImage imagen = pruebas::captura(boton);
    // Disabled, the background is #DDDDDD whatever colour was set.
    EXPECT_TRUE(pruebas::colorCercano(imagen.pixelColor(6, 13), QColor(0xDD, 0xDD, 0xDD)));
    // Only the background and the grey caption: nothing darker than #C0C0C0,
    // and the caption is there.
    int gris = 0;
    for (int x = zonaTexto.left(); x <= zonaTexto.right(); ++x)
        for (int y = zonaTexto.top(); y <= zonaTexto.bottom(); ++y) {
            const int v = imagen.pixelColor(x, y).lightness();
            // Allows two steps of rounding below #C0C0C0; pixels under #D0 count as caption, and
            // more than ten of them prove the caption was drawn.
            EXPECT_GE(v, 0xC0 - 2) << x << "," << y;
            if (v < 0xD0) ++gris;
        }
    EXPECT_GT(gris, 10);
    // (44,0) lies on the top edge, mid-width, where only the outline is drawn.
    EXPECT_TRUE(pruebas::colorCercano(imagen.pixelColor(44, 0), Qt::black, 40)) << "el contorno es negro";
}

TEST_F(BotonTest, IconoYTextoSeCorrenUnPixelAlPresionar) {
    // With equal colours the background stays the same when pressed, so only the shift can change
    // pixels.
    boton.setColorDown(kColor);
    boton.setSvg(kIconoRojo);
    const QImage suelto = pruebas::captura(boton);
    EXPECT_TRUE(pruebas::colorCercano(suelto.pixelColor(5, 5), Qt::red));
    QTest::mousePress(&boton, Qt::LeftButton);
    const QImage presionado = pruebas::captura(boton);
    for (const QRect& zona : {zonaIcono, zonaTexto})
        for (int x = zona.left(); x <= zona.right(); ++x)
            for (int y = zona.top(); y <= zona.bottom(); ++y)
                ASSERT_EQ(presionado.pixel(x + 1, y + 1), suelto.pixel(x, y)) << x << "," << y;
}
