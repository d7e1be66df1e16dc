#include <gtest/gtest.h>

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
        t.campo("nombre").setTexto("artículo " + std::to_string(i));
        t.campo("PRECIO").setTexto("10.5");
        t.graba();
    }
    EXPECT_EQ(t.numFilas(), 3u);
    t.primero();
    EXPECT_EQ(t.campo("NOMBRE").asString(), "artíc");  // cut to the column's size in characters
    EXPECT_TRUE(t.campo("ACTIVO").isNull());
    EXPECT_TRUE(t.localiza({"ID"}, {"3"}));
    EXPECT_EQ(t.posicion(), 2u);
    t.edita();
    t.campo("PRECIO").setDouble(1.25);
    t.graba();
    EXPECT_EQ(t.campo("PRECIO").asString(), "1.25");
    EXPECT_FALSE(t.localiza({"ID"}, {"9"}));
    EXPECT_EQ(t.posicion(), 2u);
    int n = 0;
    for (t.primero(); !t.eof(); t.siguiente()) ++n;
    EXPECT_EQ(n, 3);
    t.agrega();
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
    t.setNombre("DET__3");
    EXPECT_EQ(t.Nombre(), "DET");
    EXPECT_EQ(t.Sesion, 0);
}
