#include <gtest/gtest.h>

#include <random>
#include <set>

#include "core/Compresion.h"
#include "core/EncdDecd_Vexlor.h"
#include "core/Texto.h"
#include "support/Zlib.h"

using namespace vx;

namespace {
const std::string kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
}

TEST(Codificacion, SustitucionUnoAUnoSinMarcas) {
    std::set<char> imagenes;
    for (char c = '!'; c <= '~'; ++c) {
        const char s = sustituye(c);
        EXPECT_GE(s, '!');
        EXPECT_LE(s, '~');
        EXPECT_EQ(restituye(s), c);
        imagenes.insert(s);
    }
    EXPECT_EQ(imagenes.size(), 94u);
    for (const char c : kBase64) {
        EXPECT_NE(sustituye(c), '!') << c;
        EXPECT_NE(sustituye(c), '+') << c;
    }
}

TEST(Codificacion, BloquesSiempreCompletos) {
    for (std::size_t l = 0; l < 5000; ++l) {
        const std::size_t b = longitudBloque(l);
        ASSERT_GE(b, 1u);
        ASSERT_LE(l % (2 * b), b) << l;
    }
}

TEST(Codificacion, IdaYVueltaDeTextosAlAzar) {
    std::mt19937 azar(7);
    EXPECT_EQ(codificaTexto(""), "");
    EXPECT_EQ(decodificaTexto(""), "");
    for (int i = 0; i < 2000; ++i) {
        // Any byte value, as characters of the wire's code page.
        std::string bytes(azar() % 300, '\0');
        for (char& c : bytes) c = static_cast<char>(azar() % 256);
        const std::string texto = cp1252AUtf8(bytes);
        const std::string codificado = codificaTexto(texto);
        ASSERT_EQ(decodificaTexto(codificado), texto);
        ASSERT_EQ(codificado.find_first_of("\r\n"), std::string::npos);
        for (const char c : codificado) ASSERT_TRUE(c >= '!' && c <= '~');
        if (!texto.empty()) {
            ASSERT_NE(codificado, base64Codifica(texto));
        }
    }
}

TEST(Codificacion, EntradaInvalidaSeRechaza) {
    EXPECT_THROW(decodificaTexto("abc"), ErrorCodificacion);
    EXPECT_THROW(base64Decodifica("A==="), ErrorCodificacion);
    EXPECT_THROW(base64Decodifica("AB=C"), ErrorCodificacion);
    EXPECT_EQ(base64Decodifica(base64Codifica("Mañana")), "Mañana");
}

TEST(Compresion, IdaYVueltaYVacio) {
    const std::string texto = "Artículo ñandú €\r\n" + std::string(10000, 'x');
    EXPECT_EQ(descomprime(comprime(texto)), texto);
    const std::string vacio = comprimeBytes("");
    EXPECT_FALSE(vacio.empty());  // the zlib encoding of nothing is a few bytes
    EXPECT_EQ(descomprimeBytes(vacio), "");
    EXPECT_EQ(static_cast<unsigned char>(vacio[0]), 0x78);  // deflate, 32 KiB window
    EXPECT_EQ(((static_cast<unsigned char>(vacio[0]) << 8) | static_cast<unsigned char>(vacio[1])) % 31, 0);
}

namespace {

// Texts of the shapes the wire carries: nothing, a short line, one long run,
// and a megabyte of mixed dataset-like text that needs several deflate blocks.
std::vector<std::string> textosDePrueba() {
    std::mt19937 azar(7);
    std::string mezclado;
    while (mezclado.size() < (1u << 20))
        mezclado += "ART-" + std::to_string(azar() % 100000) + "\x02\x01Válvula " + std::to_string(azar()) + "\x02\x01";
    return {"", "HELLO\r\n1", std::string(300000, 'a'), mezclado};
}

}  // namespace

// Peers compress and inflate with zlib: what this side writes, zlib reads,
// and what zlib writes at any level, this side reads.
TEST(Compresion, ElFlujoEsElDeZlib) {
    for (const std::string& texto : textosDePrueba()) {
        EXPECT_EQ(prueba::inflaConZlib(comprimeBytes(texto), texto.size()), texto) << texto.size();
        for (const int nivel : {1, 6, 9})
            EXPECT_EQ(descomprimeBytes(prueba::conZlib(texto, nivel)), texto) << texto.size() << " nivel " << nivel;
    }
}

// Not bigger than zlib's level 9 by more than one per cent.
TEST(Compresion, TamanoComoZlibNivel9) {
    const std::string texto = textosDePrueba().back();
    EXPECT_LE(static_cast<double>(comprimeBytes(texto).size()), prueba::conZlib(texto, 9).size() * 1.01);
}

TEST(Compresion, DatosDanadosOExcesivosSeRechazan) {
    const std::string bueno = comprimeBytes(std::string(100000, 'a'));
    EXPECT_THROW(descomprimeBytes(bueno.substr(0, bueno.size() / 2)), ErrorCompresion);
    std::string danado = bueno;
    danado[5] ^= 0x55;
    EXPECT_THROW(descomprimeBytes(danado), ErrorCompresion);
    EXPECT_THROW(descomprimeBytes("basura"), ErrorCompresion);
    EXPECT_THROW(descomprimeBytes(bueno, 1000), ErrorLimiteCompresion);
    EXPECT_THROW(descomprimeBytes(bueno, 99999), ErrorLimiteCompresion);
    EXPECT_EQ(descomprimeBytes(bueno, 100000).size(), 100000u);
    // A bomb: 16 MiB of zeros in a few kilobytes stops at the bound.
    const std::string bomba = prueba::conZlib(std::string(16u << 20, '\0'), 9);
    EXPECT_LT(bomba.size(), 20000u);
    EXPECT_THROW(descomprimeBytes(bomba, 1u << 20), ErrorLimiteCompresion);
    EXPECT_EQ(descomprimeBytes(bomba, 16u << 20).size(), 16u << 20);
}
