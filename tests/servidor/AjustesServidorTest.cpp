// The server's bounded settings in its file: kept within their ranges.
#include <gtest/gtest.h>

#include "db/ArchivoAjustes.h"
#include "servidor/AjustesServidor.h"
#include "support/ServidorPruebas.h"

using namespace vx;

// The setting first round-trips through escribe and lee. Then raw text is written to the file:
// empty gives 10000, 5 is raised to 10, 200000 is lowered to 99999, and 2500 is kept.
TEST(AjustesServidor, MaximoCatalogosSeGuardaYSeAcota) {
    pruebas::CarpetaTemporal carpeta;
    const auto ruta = carpeta.ruta() / servidor::AjustesServidor::kNombreArchivo;
    servidor::AjustesServidor a;
    a.maximoCatalogos = 500;
    a.escribe(ruta);
    EXPECT_EQ(servidor::AjustesServidor::lee(ruta).maximoCatalogos, 500);

    const std::pair<const char*, int> casos[] = {{"", 10000}, {"5", 10}, {"200000", 99999}, {"2500", 2500}};
    for (const auto& [texto, esperado] : casos) {
        // Each case rereads the file and overwrites just this key. That way lee sees the raw text,
        // not a value that escribe already held in range.
        ArchivoAjustes f(ruta);
        ASSERT_TRUE(f.lee());
        f.fija("servidor", "maximo_catalogos", texto);
        f.escribe();
        EXPECT_EQ(servidor::AjustesServidor::lee(ruta).maximoCatalogos, esperado) << texto;
    }
}

TEST(AjustesServidor, LosLimitesDeLaSesionSeGuardanYSeAcotan) {
    pruebas::CarpetaTemporal carpeta;
    const auto ruta = carpeta.ruta() / servidor::AjustesServidor::kNombreArchivo;
    servidor::AjustesServidor a;
    a.plazoLectura = std::chrono::seconds(300);
    a.megabytesConjunto = 64;
    a.escribe(ruta);
    EXPECT_EQ(servidor::AjustesServidor::lee(ruta).plazoLectura, std::chrono::seconds(300));
    EXPECT_EQ(servidor::AjustesServidor::lee(ruta).megabytesConjunto, 64);

    struct Caso {
        const char* clave;
        const char* texto;
        long long esperado;
    };
    // segundos_lectura: empty gives 120, and values are held between 30 and 3600.
    // megabytes_conjunto: empty gives 512, and values are held between 1 and 4096.
    const Caso casos[] = {{"segundos_lectura", "", 120},        {"segundos_lectura", "5", 30},
                          {"segundos_lectura", "99999", 3600},  {"megabytes_conjunto", "", 512},
                          {"megabytes_conjunto", "0", 1},       {"megabytes_conjunto", "100000", 4096}};
    for (const auto& c : casos) {
        ArchivoAjustes f(ruta);
        ASSERT_TRUE(f.lee());
        // Both keys are blanked first, so the key not under test reads as its default and no
        // earlier case carries over.
        f.fija("servidor", "segundos_lectura", "");
        f.fija("servidor", "megabytes_conjunto", "");
        f.fija("servidor", c.clave, c.texto);
        f.escribe();
        const auto leidos = servidor::AjustesServidor::lee(ruta);
        // plazoLectura is a duration, so it is compared in whole seconds.
        const long long valor = std::string(c.clave) == "segundos_lectura"
                                    ? std::chrono::duration_cast<std::chrono::seconds>(leidos.plazoLectura).count()
                                    : leidos.megabytesConjunto;
        EXPECT_EQ(valor, c.esperado) << c.clave << "=" << c.texto;
    }
}
