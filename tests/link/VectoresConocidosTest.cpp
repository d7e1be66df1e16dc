// Fixed bytes that deployed peers send and expect. They were taken once from
// the codec and must never change: a test here that fails means this build
// no longer speaks with the programs already installed.
#include <gtest/gtest.h>

#include "core/Compresion.h"
#include "core/EncdDecd_Vexlor.h"
#include "core/Texto.h"
#include "link/CodificadorDatos.h"
#include "link/TablaMemoria.h"

using namespace vx;

namespace {

// A small table of every common kind of column, one full row and one of nulls.
void llenaArticulos(TablaMemoria& t) {
    t.agregaCampo("ID", tipo::kEntero);
    t.agregaCampo("NOMBRE", tipo::kTexto, 20);
    t.agregaCampo("PRECIO", tipo::kFlotante);
    t.agregaCampo("ACTIVO", tipo::kBooleano);
    t.abre();
    t.agrega();
    t.campo("ID").setInt64(7);
    t.campo("NOMBRE").setTexto("Café ñ\x02");
    t.campo("PRECIO").setDouble(12.5);
    t.campo("ACTIVO").setBool(true);
    t.graba();
    t.agrega();
    t.campo("ID").setInt64(-3);
    t.graba();
}

// The same two rows as the dataset text: header, then each value and its
// end mark; the STX inside the name is escaped, nulls are ETX.
constexpr char kBytesArticulos[] =
    "3|0|ID|1|20|NOMBRE|6|0|PRECIO|5|0|ACTIVO|\x07"
    "7\x02\x01"
    "Caf\xE9 \xF1\x02\x02\x02\x01"
    "12.5\x02\x01"
    "1\x02\x01"
    "-3\x02\x01"
    "\x03\x02\x01"
    "\x03\x02\x01"
    "\x03\x02\x01";
const std::string kDatosArticulos(kBytesArticulos, sizeof kBytesArticulos - 1);

}  // namespace

TEST(VectoresConocidos, TextoCodificado) {
    struct Caso {
        const char* texto;
        const char* enElCable;
    };
    const Caso casos[] = {
        {"", ""},
        {"HELLO", "9WVz9\\!p+"},
        {"Sucursal Centro 12", "l[5zvA<USLC9k;7zTAMU{Yc%+"},
        {"año ñandú ÁÉÍÓÚ", "{e5?V@\"bJYibC|SSJ7\\bQ%!]VL:b/%So+"},
        {"a|b\r\nc\t~", "i[STY'Z!/7-T+"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(codificaTexto(c.texto), c.enElCable) << c.texto;
        EXPECT_EQ(decodificaTexto(c.enElCable), c.texto) << c.enElCable;
    }
}

// Compression may choose other bytes for the same text, so only the reading
// of the deployed bytes is fixed.
TEST(VectoresConocidos, BloqueDeParametros) {
    const std::string enElCable =
        "8Zu6VD4b`%U[[5lR\"%S>JAibV-Bb\\-S}7VxV7V%LSjgV7Vl[V]Bb\\jSS'\\S`hJah/%S`''LiH%S>V<\\{bru6beu6\"%S>uBuec7!!ceS<+";
    const std::vector<std::string> parametros = {"VXSALUDO", "1", "20261213165500", "Descripción ñ"};
    EXPECT_EQ(descomprime(decodificaTexto(enElCable)), uneLineas(parametros));
    EXPECT_EQ(descomprime(decodificaTexto(codificaTexto(comprime(uneLineas(parametros))))), uneLineas(parametros));
}

TEST(VectoresConocidos, ConjuntoDeDatos) {
    TablaMemoria origen("ART");
    llenaArticulos(origen);
    EscritorDatos w;
    escribeEncabezado(w, origen, 0);
    for (origen.primero(); !origen.eof(); origen.siguiente()) escribeFila(w, origen, 0);
    EXPECT_EQ(w.texto, kDatosArticulos);

    TablaMemoria leida("ART");
    LectorDatos lector(kDatosArticulos, leida);
    const std::size_t columnas = lector.encabezado(true);
    ASSERT_EQ(columnas, 4u);
    leida.abre();
    std::size_t columna = 0;
    lector.valores(columnas, columna);
    ASSERT_EQ(leida.numFilas(), 2u);
    leida.primero();
    EXPECT_EQ(leida.campo("ID").asInt64(), 7);
    EXPECT_EQ(leida.campo("NOMBRE").asString(), "Café ñ\x02");
    EXPECT_EQ(leida.campo("PRECIO").asString(), "12.5");
    EXPECT_TRUE(leida.campo("ACTIVO").asBool());
    leida.siguiente();
    EXPECT_EQ(leida.campo("ID").asInt64(), -3);
    EXPECT_TRUE(leida.campo("NOMBRE").isNull());
    EXPECT_TRUE(leida.campo("PRECIO").isNull());
}
