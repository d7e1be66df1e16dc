/*
 * Tests the date and number helpers. They convert between civil dates and day numbers counted from
 * 30 December 1899, with the time of day as the fraction, and write dates, times and elapsed times
 * as Spanish text. Numbers are formatted and parsed, and leeNumero is checked against a full
 * from_chars parse. An instant also makes a round trip through deCivil and aCivil.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <random>
#include <string>
#include <vector>

#include "core/FechaHora.h"

using namespace vx;

TEST(FechaHora, NumerosDeDia) {
    struct Caso {
        FechaCivil fecha;
        double dia;
    };
    // Day 0 is 30 Dec 1899 and 1 Jan 1900 is day 2, while noon adds .5. Before day 0 the fraction
    // still counts forward: 18:00 on 29 Dec is -1 + 0.75 = -0.25.
    for (const Caso& c : {Caso{{1899, 12, 30}, 0}, Caso{{1900, 1, 1}, 2}, Caso{{2026, 12, 13}, 46369},
                          Caso{{2026, 12, 13, 12}, 46369.5}, Caso{{1899, 12, 29, 18}, -1 + 0.75}}) {
        EXPECT_DOUBLE_EQ(diaNumero(c.fecha), c.dia);
        // Each day number must convert back to the same date and hour.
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
    // 83042 ms is 1 min 23 s 42 ms, written as minutes:seconds.milliseconds.
    EXPECT_EQ(textoTranscurrido(std::chrono::milliseconds(83042)), "01:23.042");
    EXPECT_EQ(textoNumero(46369.5), "46369.5");
    EXPECT_EQ(textoNumero(0.1), "0.1");
    double v = 0;
    EXPECT_TRUE(leeNumero("46369.25", v));
    EXPECT_DOUBLE_EQ(v, 46369.25);
    EXPECT_TRUE(leeNumero("1E3", v));
    // Trailing characters make the whole text invalid, and empty text is refused.
    EXPECT_FALSE(leeNumero("12abc", v));
    EXPECT_FALSE(leeNumero("", v));
}

// Plain decimals take a short path of their own: it must give the very
// double the general parse does, and refuse what that refuses.
TEST(FechaHora, LeeNumeroComoElAnalisisGeneral) {
    // Reference parse: from_chars does not take a leading '+', so it is skipped first, and the
    // text counts only if every character is consumed.
    const auto general = [](std::string_view t, double& v) {
        if (!t.empty() && t.front() == '+') t.remove_prefix(1);
        const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        return r.ec == std::errc() && r.ptr == t.data() + t.size();
    };
    // Fixed texts cover signs, a bare or edge point, digit runs longer than a double holds
    // exactly, exponents and junk such as blanks or hex.
    std::vector<std::string> textos = {"0", "7", "-12", "+5", "0.1", "0.3", "523.17", "-0.5", ".5", "5.",
                                       "999999999999999", "9999999999999999", "123456789.012345",
                                       "0.000000000000001", "1.7976931348623157", "1e5", "1.2.3", ".", "-",
                                       "--1", "1-", " 1", "1 ", "0x10"};
    std::mt19937_64 azar(7);
    for (int i = 0; i < 2000; ++i) {
        const int decimales = static_cast<int>(azar() % 8);
        // Random texts have up to 11 digits, a point up to 7 places from the end (giving
        // ".5"-style texts when there are fewer digits), and a minus sign one time in four.
        std::string t = std::to_string(azar() % 100000000000ULL);
        if (decimales > 0) t.insert(t.size() - std::min<std::size_t>(t.size(), decimales), ".");
        if (azar() % 4 == 0) t.insert(0, "-");
        textos.push_back(t);
    }
    for (const std::string& t : textos) {
        double esperado = 0, leido = 0;
        const bool valido = general(t, esperado);
        ASSERT_EQ(leeNumero(t, leido), valido) << t;
        // Equality is exact, not approximate: the short path must produce the very same double.
        if (valido) EXPECT_EQ(leido, esperado) << t;
    }
}

TEST(FechaHora, InstanteIdaYVuelta) {
    const FechaCivil f{2026, 12, 13, 23, 59, 58, 999};
    // The instant keeps milliseconds, so 999 survives the round trip.
    const FechaCivil r = aCivil(deCivil(f));
    EXPECT_EQ(r.anio, 2026);
    EXPECT_EQ(r.dia, 13);
    EXPECT_EQ(r.segundo, 58);
    EXPECT_EQ(r.milisegundo, 999);
}
