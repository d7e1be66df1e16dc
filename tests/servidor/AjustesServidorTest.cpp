// The server's batch limit in its settings file: kept within 10 to 99999.
#include <gtest/gtest.h>

#include "db/ArchivoAjustes.h"
#include "servidor/AjustesServidor.h"
#include "support/ServidorPruebas.h"

using namespace vx;

TEST(AjustesServidor, MaximoCatalogosSeGuardaYSeAcota) {
    pruebas::CarpetaTemporal carpeta;
    const auto ruta = carpeta.ruta() / servidor::AjustesServidor::kNombreArchivo;
    servidor::AjustesServidor a;
    a.maximoCatalogos = 500;
    a.escribe(ruta);
    EXPECT_EQ(servidor::AjustesServidor::lee(ruta).maximoCatalogos, 500);

    const std::pair<const char*, int> casos[] = {{"", 10000}, {"5", 10}, {"200000", 99999}, {"2500", 2500}};
    for (const auto& [texto, esperado] : casos) {
        ArchivoAjustes f(ruta);
        ASSERT_TRUE(f.lee());
        f.fija("servidor", "maximo_catalogos", texto);
        f.escribe();
        EXPECT_EQ(servidor::AjustesServidor::lee(ruta).maximoCatalogos, esperado) << texto;
    }
}
