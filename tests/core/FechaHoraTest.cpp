#include <gtest/gtest.h>

#include "core/FechaHora.h"

using namespace vx;

TEST(FechaHora, NumerosDeDia) {
    struct Caso {
        FechaCivil fecha;
        double dia;
    };
    for (const Caso& c : {Caso{{1899, 12, 30}, 0}, Caso{{1900, 1, 1}, 2}, Caso{{2026, 12, 13}, 46369},
                          Caso{{2026, 12, 13, 12}, 46369.5}, Caso{{1899, 12, 29, 18}, -1 + 0.75}}) {
        EXPECT_DOUBLE_EQ(diaNumero(c.fecha), c.dia);
        const FechaCivil r = civilDeDiaNumero(c.dia);
        EXPECT_EQ(r.anio, c.fecha.anio);
        EXPECT_EQ(r.mes, c.fecha.mes);
        EXPECT_EQ(r.dia, c.fecha.dia);
        EXPECT_EQ(r.hora, c.fecha.hora);
    }
}

TEST(FechaHora, Textos) {
    const FechaCivil f{2026, 3, 7, 8, 5, 1, 42};
    EXPECT_EQ(textoFechaHora(f), "07-mar-2026 08:05:01");
    EXPECT_EQ(textoFechaHora(f, true), "07-mar-2026 08:05:01.042");
    EXPECT_EQ(textoHora(f), "08:05:01");
    EXPECT_EQ(textoTranscurrido(std::chrono::milliseconds(83042)), "01:23.042");
    EXPECT_EQ(textoNumero(46369.5), "46369.5");
    EXPECT_EQ(textoNumero(0.1), "0.1");
    double v = 0;
    EXPECT_TRUE(leeNumero("46369.25", v));
    EXPECT_DOUBLE_EQ(v, 46369.25);
    EXPECT_TRUE(leeNumero("1E3", v));
    EXPECT_FALSE(leeNumero("12abc", v));
    EXPECT_FALSE(leeNumero("", v));
}

TEST(FechaHora, InstanteIdaYVuelta) {
    const FechaCivil f{2026, 12, 13, 23, 59, 58, 999};
    const FechaCivil r = aCivil(deCivil(f));
    EXPECT_EQ(r.anio, 2026);
    EXPECT_EQ(r.dia, 13);
    EXPECT_EQ(r.segundo, 58);
    EXPECT_EQ(r.milisegundo, 999);
}
