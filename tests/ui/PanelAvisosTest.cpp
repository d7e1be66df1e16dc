/*
 * These tests cover acomodaAviso, which wraps a message to a width using a measuring function.
 * They also cover TPanelAvisos, a banner that wraps its message to its own width. The banner sets
 * its height to the line count times the font's line spacing times 1.2, rounded. It rewraps at
 * once on a resize and draws black text over a light-blue-to-white gradient.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>

#include <cmath>

#include "ApoyoUI.h"
#include "ui/Fuentes.h"
#include "ui/PanelAvisos.h"

using namespace vx;

TEST(PanelAvisos, AcomodoDeLineas) {
    // Ten pixels a character: the width in characters is the width / 10.
    const MedidaTexto mide = [](const QString& s) { return 10.0 * s.size(); };
    struct Caso {
        QString texto;
        qreal ancho;
        QStringList lineas;
    };
    // At 80 pixels (8 characters), "uno dos" takes 70 pixels. Adding " tres" would need 12
    // characters, so "tres" starts a new line, and "tres cuatro" (11) splits again. Edge blanks
    // are trimmed, and each "\r\n" ends a line, so "\r\n\r\n" gives an empty line. A word wider
    // than the width is cut into width-sized pieces on its own line, but a single character always
    // goes in, even at 5 pixels. Empty text gives no lines.
    const Caso casos[] = {
        {"", 100, {}},
        {"Listo", 100, {"Listo"}},
        {"  con blancos  ", 110, {"con blancos"}},
        {"uno dos tres cuatro", 80, {"uno dos", "tres", "cuatro"}},
        {"uno    dos", 50, {"uno", "dos"}},
        {"Ocurrió un error al conectar:\r\nConexión rechazada", 400, {"Ocurrió un error al conectar:", "Conexión rechazada"}},
        {"a b\r\n\r\nc", 100, {"a b", "", "c"}},
        {"abcdefghijkl", 50, {"abcde", "fghij", "kl"}},
        {"ab cdefghijkl", 50, {"ab", "cdefg", "hijkl"}},
        {"x", 5, {"x"}},
    };
    for (const Caso& c : casos) EXPECT_EQ(acomodaAviso(c.texto, c.ancho, mide), c.lineas) << c.texto.toStdString();
}

class PanelAvisosTest : public ::testing::Test {
protected:
    TPanelAvisos banner;
    qreal interlineado = QFontMetricsF(hrFont()).lineSpacing();

    void SetUp() override {
        // The width is fixed at 400, so the wrapping and the pixel positions below do not depend
        // on the platform's default size.
        banner.resize(400, banner.height());
        banner.show();
    }
    // With a line spacing of 16, two lines give lround(16 × 2 × 1.2) = lround(38.4) = 38.
    int alto(int lineas) const { return static_cast<int>(std::lround(interlineado * lineas * 1.2)); }
};

TEST_F(PanelAvisosTest, LaAlturaSigueALasLineasEnSeguida) {
    banner.CteMsg("", kColorNormal);
    EXPECT_EQ(banner.height(), alto(1));
    banner.CteMsg("Ocurrió un error al conectar a la base de datos: \r\nConexión rechazada", kColorRojo);
    EXPECT_EQ(banner.tsMsg().size(), 2);
    EXPECT_EQ(banner.height(), alto(2));
    banner.CteMsg("- Listo -", kColorNormal);
    EXPECT_EQ(banner.height(), alto(1));
}

TEST_F(PanelAvisosTest, UnaLineaMuyAnchaSeParteEnLosBlancos) {
    banner.CteMsg("Debes configurar el sistema para continuar con la replicación de esta sucursal", kColorNormal);
    ASSERT_GT(banner.tsMsg().size(), 1);
    const QFontMetricsF medidas(hrFont());
    // Each line must fit in 390 pixels, 10 less than the banner. Joining the lines with single
    // spaces must give back the text, so breaks fall only at blanks.
    for (const QString& l : banner.tsMsg()) EXPECT_LE(medidas.horizontalAdvance(l), 400 - 10) << l.toStdString();
    EXPECT_EQ(banner.tsMsg().join(' '), "Debes configurar el sistema para continuar con la replicación de esta sucursal");
    EXPECT_EQ(banner.height(), alto(banner.tsMsg().size()));

    banner.resize(1200, banner.height());
    // At 1200 pixels the same text fits on one line, and the height follows straight away.
    EXPECT_EQ(banner.tsMsg().size(), 1);
    EXPECT_EQ(banner.height(), alto(1));
}

TEST_F(PanelAvisosTest, DegradadoDeAzulClaroABlanco) {
    banner.CteMsg("", kColorNormal);
    const QImage imagen = pruebas::captura(banner);
    const int y = imagen.height() / 2;
    const QColor azulClaro(0xAD, 0xD8, 0xE6);
    EXPECT_TRUE(pruebas::colorCercano(imagen.pixelColor(0, y), azulClaro)) << imagen.pixelColor(0, y).name().toStdString();
    // Light blue lasts to about 80% of the width (x = 318). The right edge must be white within a
    // tolerance of 3.
    EXPECT_TRUE(pruebas::colorCercano(imagen.pixelColor(400 * 8 / 10 - 2, y), azulClaro));
    EXPECT_TRUE(pruebas::colorCercano(imagen.pixelColor(399, y), Qt::white, 3))
        << imagen.pixelColor(399, y).name().toStdString();
    // An empty message draws only the gradient: no dark pixel anywhere.
    for (int x = 0; x < imagen.width(); ++x)
        for (int yy = 0; yy < imagen.height(); ++yy) ASSERT_GT(imagen.pixelColor(x, yy).lightness(), 150);
}

TEST_F(PanelAvisosTest, ElTextoSeDibujaEnNegroCentrado) {
    banner.CteMsg("Listo", kColorRojo);
    const QImage imagen = pruebas::captura(banner);
    int izquierda = imagen.width(), derecha = -1;
    for (int x = 0; x < imagen.width(); ++x)
        for (int y = 0; y < imagen.height(); ++y)
            if (imagen.pixelColor(x, y).lightness() < 60) {
                izquierda = std::min(izquierda, x);
                derecha = std::max(derecha, x);
            }
    ASSERT_GE(derecha, 0) << "sin texto";
    // Centred 10 pixels left of the middle.
    EXPECT_NEAR((izquierda + derecha) / 2.0, 400 / 2.0 - 10, 3);
}
