// The general settings of the configuration window: its own bounds, the
// password rule and the keys written.
#include <gtest/gtest.h>

#include <map>

#include "app/configuracion/AjustesGenerales.h"

using namespace vx;

TEST(AjustesGenerales, LimitesAlGuardar) {
    struct Caso {
        const char* campo;
        // A pointer to member lets one table test each bounded int field of the struct.
        int AjustesGenerales::*miembro;
        int escrito, guardado;
    };
    const Caso casos[] = {
        {"segundos bajo", &AjustesGenerales::segundos, 5, 10},
        {"segundos alto", &AjustesGenerales::segundos, 1000, 999},
        {"catálogos alto", &AjustesGenerales::maximoCatalogos, 20000, 9999},
        {"catálogos bajo", &AjustesGenerales::maximoCatalogos, 3, 10},
        {"existencias por envío", &AjustesGenerales::maximoExistencias, 2500, 1999},
        {"existencias por envío bajo", &AjustesGenerales::maximoExistencias, 0, 10},
        {"punto de venta bajo", &AjustesGenerales::maximoPV, 0, 1},
        {"ventas alto", &AjustesGenerales::maximoVentas, 10000, 9999},
        {"CxC en rango", &AjustesGenerales::maximoCxC, 250, 250},
        {"días de cola alto", &AjustesGenerales::diasCola, 30, 20},
        {"días de cola bajo", &AjustesGenerales::diasCola, 1, 3},
        {"días de logs", &AjustesGenerales::diasLogs, 2, 5},
        {"días de logs sin tope", &AjustesGenerales::diasLogs, 400, 400},
        {"reconexión", &AjustesGenerales::tiempoReconexion, 0, 10},
        {"intervalo de existencias", &AjustesGenerales::existencias, 3, 10},
        {"puerto bajo", &AjustesGenerales::puerto, 0, 10},
        {"puerto alto", &AjustesGenerales::puerto, 70000, 65535},
    };
    for (const Caso& c : casos) {
        AjustesGenerales a;
        a.*c.miembro = c.escrito;
        // For example `segundos` 5 becomes 10 and 1000 becomes 999, while `diasLogs` has a floor
        // of 5 but no ceiling, so 400 is kept.
        EXPECT_EQ(acotaAjustes(a).*c.miembro, c.guardado) << c.campo;
    }
}

TEST(AjustesGenerales, Contrasena) {
    EXPECT_EQ(revisaContrasena(""), "Indique una contraseña para que los clientes puedan conectarse.");
    EXPECT_EQ(revisaContrasena("abc"), "La contraseña debe tener al menos 4 caracteres.");
    // Four characters pass even though "ñ" and "ß" take two bytes each in UTF-8.
    EXPECT_EQ(revisaContrasena("añoß"), "") << "caracteres, no bytes";
}

// What is written is what was read, bounded, under the program's key names;
// the loader reads back what the window wrote.
TEST(AjustesGenerales, SeEscribenAcotadosYSeLeenIgual) {
    AjustesGenerales a;
    // The surrounding spaces are trimmed when written.
    a.servidor = "  oficina  ";
    a.segundos = 5;
    a.calcularExistencias = false;
    a.cerrarVexlor = true;
    std::map<std::string, std::string> escritos;
    escribeAjustesGenerales(a, [&](const std::string& dato, const std::string& valor) { escritos[dato] = valor; });
    // Seventeen keys are written, whatever the field values.
    EXPECT_EQ(escritos.size(), 17u);
    EXPECT_EQ(escritos["servidor"], "oficina");
    // The written value is already bounded: 5 is stored as "10".
    EXPECT_EQ(escritos["segundos"], "10");
    EXPECT_EQ(escritos["calcular_existencias"], "N");
    EXPECT_EQ(escritos["cerrar_vexlor"], "S");
    // The access key is never among the written keys.
    EXPECT_EQ(escritos.count("Vexlor_password"), 0u) << "la clave de acceso nunca va a la base";
    const auto leidos = leeAjustesGenerales([&](const std::string& dato) { return escritos[dato]; });
    // Reading back what was written gives the bounded settings, not the raw input.
    EXPECT_EQ(leidos, acotaAjustes(a));
}
