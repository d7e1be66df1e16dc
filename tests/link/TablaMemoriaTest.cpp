/*
 * Checks TablaMemoria, the in-memory table the link fills: columns are added only while the table
 * is closed, rows are appended or edited and then saved, rows can be found and walked, and texts
 * received in the wire's code page are cut and repaired. A row is written between agrega or edita
 * and graba, or dropped with cancela, and cierra empties the rows. The last test also runs each
 * text through EscritorDatos and LectorDatos to show that both paths give the same result.
 */
#include <gtest/gtest.h>

#include "core/Texto.h"
#include "link/CodificadorDatos.h"
#include "link/RComps.h"
#include "link/TablaMemoria.h"

using namespace vx;

TEST(TablaMemoria, AgregaEditaLocalizaYRecorre) {
    TablaMemoria t("t");
    t.agregaCampo("ID", tipo::kEntero);
    t.agregaCampo("NOMBRE", tipo::kTexto, 5);
    t.agregaCampo("PRECIO", tipo::kFlotante);
    t.agregaCampo("ACTIVO", tipo::kBooleano);
    t.abre();
    for (int i = 1; i <= 3; ++i) {
        t.agrega();
        t.campo("ID").setInt64(i);
        // Column names are matched without regard to case.
        t.campo("nombre").setTexto("artículo " + std::to_string(i));
        t.campo("PRECIO").setTexto("10.5");
        t.graba();
    }
    EXPECT_EQ(t.numFilas(), 3u);
    t.primero();
    EXPECT_EQ(t.campo("NOMBRE").asString(), "artíc");  // cut to the column's size in characters
    EXPECT_TRUE(t.campo("ACTIVO").isNull());
    // localiza moves the cursor to the match; positions count from 0, so the third row is position
    // 2.
    EXPECT_TRUE(t.localiza({"ID"}, {"3"}));
    EXPECT_EQ(t.posicion(), 2u);
    t.edita();
    t.campo("PRECIO").setDouble(1.25);
    t.graba();
    EXPECT_EQ(t.campo("PRECIO").asString(), "1.25");
    // A failed search leaves the cursor where it was.
    EXPECT_FALSE(t.localiza({"ID"}, {"9"}));
    EXPECT_EQ(t.posicion(), 2u);
    int n = 0;
    for (t.primero(); !t.eof(); t.siguiente()) ++n;
    EXPECT_EQ(n, 3);
    t.agrega();
    // Text that does not read as an integer throws, and cancela then drops the appended row,
    // leaving 3.
    EXPECT_THROW(t.campo("ID").setTexto("abc"), ErrorTabla);
    t.cancela();
    EXPECT_EQ(t.numFilas(), 3u);
    t.cierra();
    EXPECT_EQ(t.numFilas(), 0u);
    t.agregaCampo("X", tipo::kTexto);  // only a closed table takes new columns
    t.abre();
    EXPECT_THROW(t.agregaCampo("X", tipo::kTexto), ErrorTabla);
}

TEST(TablaMemoria, NombreDeTRTabla) {
    TRTabla t("DET");
    EXPECT_EQ(t.Nombre(), "DET");
    EXPECT_EQ(t.nombre(), "DET");
    // setNombre changes nombre(), while Nombre() keeps the name given at construction.
    t.setNombre("DET__3");
    EXPECT_EQ(t.Nombre(), "DET");
    EXPECT_EQ(t.Sesion, 0);
}

// Received texts (the wire's code page) land the same way whether set on a
// column or read by the dataset reader: cut to the column's size in
// characters, not bytes, and repaired when they are UTF-8 read as single bytes.
TEST(TablaMemoria, TextoRecibidoSeCortaEnCaracteresYSeRepara) {
    struct Caso {
        const char* nombre;
        int tipo, tamano;
        std::string cp1252, esperado;
    };
    // The euro sign is three bytes in UTF-8 but one character, so a size of 3 keeps "€12"; a text
    // column of size 0 cuts nothing.
    const std::vector<Caso> casos = {
        {"ascii cortado", tipo::kTexto, 5, "ABCDEFG", "ABCDE"},
        {"acentos cortados", tipo::kTexto, 5, "Se\xF1" "ales", "Señal"},
        {"acentos que caben", tipo::kTexto, 5, "\xD1" "and\xFA", "Ñandú"},
        {"signo de tres bytes", tipo::kTexto, 3, "\x80" "12" "\x80", "€12"},
        {"utf-8 leido como bytes", tipo::kTexto, 10, "Ca\xC3\xB1" "a", "Caña"},
        {"memo sin corte", tipo::kMemo, 0, std::string(300, '\xE9') + "fin", ""},
        {"largo entre palabras", tipo::kTexto, 0, "12345678\xE1" "bcdefgh\xE9" "ijklmnopq", "12345678ábcdefghéijklmnopq"},
    };
    for (const Caso& c : casos) {
        // An empty expected text stands for the whole input converted to UTF-8, as in the uncut
        // memo case.
        const std::string esperado = c.esperado.empty() ? cp1252AUtf8(c.cp1252) : c.esperado;
        TablaMemoria campo("t");
        campo.agregaCampo("V", c.tipo, c.tamano);
        campo.abre();
        campo.agrega();
        campo.campo(0u).setTextoCp1252(c.cp1252);
        campo.graba();
        EXPECT_EQ(campo.campo(0u).asString(), esperado) << c.nombre;

        // The same text is then written and read back by the dataset coder: blobs go through
        // valorBlob, and other values are appended with their end mark.
        EscritorDatos w;
        w.columna(c.tipo, c.tamano, "V");
        w.finEncabezado();
        if (tipo::esBlob(c.tipo)) w.valorBlob(c.cp1252);
        else w.agregaCodificado(c.cp1252 + "\x02\x01");
        TablaMemoria leida("t");
        LectorDatos lector(w.texto, leida);
        // encabezado returns the column count that valores reads by.
        const std::size_t columnas = lector.encabezado(true);
        leida.abre();
        std::size_t columna = 0;
        lector.valores(columnas, columna);
        ASSERT_EQ(leida.numFilas(), 1u) << c.nombre;
        leida.primero();
        EXPECT_EQ(leida.campo(0u).asString(), esperado) << c.nombre;
    }
}
