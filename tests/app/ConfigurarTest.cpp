#include <gtest/gtest.h>

#include <cstdlib>

#include "support/ProgramaPrueba.h"
#include "support/ServidorPruebas.h"

using namespace vx;
using namespace std::chrono_literals;

// Without a valid fingerprint of the server's certificate (or TLS turned off
// explicitly) "--configurar" configures nothing: the branch could never
// connect.
TEST(Configurar, ExigeLaHuellaDelServidorOTlsApagado) {
    ::setenv("VEXLOR_PASSWORD_ACCESO", "acceso", 1);
    const std::pair<std::vector<std::string>, const char*> casos[] = {
        {{}, "Falta la huella del certificado del servidor"},
        {{"--huella-servidor", "AB:CD"}, "La huella del servidor no es válida"},
        {{"--huella-servidor", std::string(64, 'G')}, "La huella del servidor no es válida"},
    };
    for (const auto& [opciones, texto] : casos) {
        pruebas::CarpetaTemporal carpeta;
        std::vector<std::string> args{VEXLOR_CLIENTE_EXE, "--dir", carpeta.ruta().string(), "--configurar",
                                      "--servidor-fb", "127.0.0.1/1", "--directorio", "/no-existe",
                                      "--empresa-nombre", "empresa", "--sucursal", "2", "--nombre-sucursal", "Norte",
                                      "--servidor", "127.0.0.1"};
        args.insert(args.end(), opciones.begin(), opciones.end());
        pruebas::ProgramaPrueba programa(args, carpeta.ruta() / "salida.txt");
        ASSERT_TRUE(programa.inicio());
        EXPECT_EQ(programa.espera(60s), 2) << programa.salida();
        EXPECT_NE(programa.salida().find(texto), std::string::npos) << programa.salida();
    }
    ::unsetenv("VEXLOR_PASSWORD_ACCESO");
}
