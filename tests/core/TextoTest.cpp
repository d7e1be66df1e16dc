/*
 * Tests the text helpers: byte-exact round trips between UTF-8 and the CP1252 and Latin-1 code
 * pages, splitting and joining of lines and comma lists, lenient and strict integer reading,
 * thousands separators and Latin-1 uppercase. The block-wise CP1252 to UTF-8 conversion is also
 * checked against a byte-by-byte reference.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/Texto.h"

using namespace vx;

TEST(Texto, CadaByteSobreviveLaPaginaDeCodigosDelEnlace) {
    std::string todos;
    for (int b = 0; b < 256; ++b) todos.push_back(static_cast<char>(b));
    // All 256 byte values, control bytes and CP1252's unassigned bytes included, come back
    // unchanged.
    EXPECT_EQ(utf8ACp1252(cp1252AUtf8(todos)), todos);
    EXPECT_EQ(utf8ALatin1(latin1AUtf8(todos)), todos);
}

TEST(Texto, ConversionesDeCaracteresEspanoles) {
    EXPECT_EQ(utf8ALatin1("ñÁé"), "\xF1\xC1\xE9");
    EXPECT_EQ(latin1AUtf8("\xF1\xC1\xE9"), "ñÁé");
    EXPECT_EQ(utf8ACp1252("€"), "\x80");
    EXPECT_EQ(cp1252AUtf8("\x81"), "\xC2\x81");  // unassigned byte keeps its C1 value
    // A character outside the target code page becomes '?'.
    EXPECT_EQ(utf8ALatin1("漢"), "?");
    EXPECT_EQ(utf8ACp1252("漢"), "?");
    // A byte that is not valid UTF-8 is read as the Latin-1 character of that value.
    EXPECT_EQ(utf8ALatin1("a\xF1" "b"), "a\xF1" "b");
}

TEST(Texto, LineasYComas) {
    // Both \r\n and \n end a line, and a final terminator adds no empty line, so "\r\n" alone is
    // one empty line and empty text is none.
    EXPECT_EQ(divideLineas("a\r\nb\nc\r\n"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(divideLineas("\r\n"), (std::vector<std::string>{""}));
    EXPECT_TRUE(divideLineas("").empty());
    // Joining puts \r\n after every line, the last one included.
    EXPECT_EQ(uneLineas({"", "x"}), "\r\nx\r\n");
    const std::vector<std::string> valores{"1", "dos, tres", "con \"comillas\"", ""};
    // Values holding a comma, quotes or nothing at all must survive the comma round trip.
    EXPECT_EQ(divideComas(textoComas(valores)), valores);
}

TEST(Texto, NumerosDeAjustes) {
    struct Caso {
        const char* texto;
        long long valor;
    };
    // numeroInicial skips leading blanks, reads an optional sign and digits, and stops at the
    // first other character, giving 0 when there are no digits; the 23-digit run gives
    // 999999999999999999.
    for (const Caso& c : {Caso{"60", 60}, Caso{" 15s", 15}, Caso{"abc", 0}, Caso{"", 0}, Caso{"-5x", -5},
                          Caso{"99999999999999999999999", 999999999999999999}}) {
        EXPECT_EQ(numeroInicial(c.texto), c.valor) << c.texto;
    }
    long long v = 0;
    EXPECT_TRUE(esEntero("-12", v));
    EXPECT_EQ(v, -12);
    // esEntero, unlike numeroInicial, refuses trailing characters, exponents, empty text and
    // values beyond long long.
    EXPECT_FALSE(esEntero("12 ", v));
    EXPECT_FALSE(esEntero("1e3", v));
    EXPECT_FALSE(esEntero("", v));
    EXPECT_FALSE(esEntero("99999999999999999999", v));
}

TEST(Texto, MilesConComa) {
    struct Caso {
        long long valor;
        const char* texto;
    };
    // The minimum long long has no positive counterpart, so formatting it must not go through
    // negating the value.
    for (const Caso& c : {Caso{0, "0"}, Caso{999, "999"}, Caso{1000, "1,000"}, Caso{1234567, "1,234,567"},
                          Caso{-1000, "-1,000"}, Caso{std::numeric_limits<long long>::min(), "-9,223,372,036,854,775,808"}})
        EXPECT_EQ(textoMiles(c.valor), c.texto) << c.valor;
}

TEST(Texto, MayusculasLatin1) {
    EXPECT_EQ(mayusculas("año ñandú"), "AÑO ÑANDÚ");
    // The search ignores case: the mixed-case text contains the uppercase pattern.
    EXPECT_TRUE(contieneSinMayusculas("Lock DeadLock", "DEADLOCK"));
}

// The conversion goes eight bytes at a time through pieces of 256: texts
// whose other characters fall anywhere in or across those steps convert as
// byte by byte.
TEST(Texto, Cp1252AUtf8EnCualquierPosicion) {
    // Reference result: each byte is mapped through codigoCp1252 and appended as UTF-8 on its own.
    const auto unoAUno = [](std::string_view bytes) {
        std::string out;
        for (const char c : bytes) agregaUtf8(out, codigoCp1252(static_cast<unsigned char>(c)));
        return out;
    };
    // Lengths straddle the 8-byte steps and 256-byte pieces, and paso puts a high byte every paso
    // bytes, ranging from every byte to none at all when paso exceeds the length.
    for (const std::size_t largo : {1u, 7u, 8u, 9u, 255u, 256u, 257u, 1000u}) {
        for (const std::size_t paso : {1u, 3u, 8u, 13u, 300u}) {
            std::string texto;
            for (std::size_t i = 0; i < largo; ++i)
                texto.push_back(i % paso == paso - 1 ? static_cast<char>(0x80 + i % 128) : static_cast<char>('a' + i % 26));
            // Appending after an existing "x" checks that agregaDeCp1252 keeps what the string
            // already held.
            std::string prefijo = "x";
            agregaDeCp1252(prefijo, texto);
            EXPECT_EQ(prefijo, "x" + unoAUno(texto)) << largo << " " << paso;
            EXPECT_EQ(cp1252AUtf8(texto), unoAUno(texto)) << largo << " " << paso;
        }
    }
}
