// The headless program as a process: one copy per data folder, and a clean
// stop on SIGTERM even while the worker is blocked reading from a peer that
// never answers.
#include <gtest/gtest.h>

#include <signal.h>

#include <thread>

#include "app/plataforma/InstanciaUnica.h"
#include "core/FechaHora.h"
#include "link/Protocolo.h"
#include "link/Socket.h"
#include "link/Transport.h"
#include "support/CertificadoPrueba.h"
#include "support/LeeArchivo.h"
#include "support/ProgramaPrueba.h"
#include "support/SucursalPrueba.h"

using namespace vx;
using namespace std::chrono_literals;

namespace {

// `VexlorCliente --headless --dir <carpeta>`, its output in a file of the folder.
class Programa : public pruebas::ProgramaPrueba {
public:
    explicit Programa(const std::filesystem::path& carpeta)
        : ProgramaPrueba({VEXLOR_CLIENTE_EXE, "--headless", "--dir", carpeta.string()}, carpeta / "salida.txt") {}
};

}  // namespace

TEST(SinVentanas, UnaSegundaCopiaEnLaMismaCarpetaTerminaEnSeguida) {
    pruebas::CarpetaTemporal carpeta;
    TInstanciaUnica primera(carpeta.ruta());
    ASSERT_TRUE(primera.obtenida());
    Programa segunda(carpeta.ruta());
    ASSERT_TRUE(segunda.inicio());
    EXPECT_EQ(segunda.espera(30s), 3);
    EXPECT_NE(segunda.salida().find("otra copia ya usa la carpeta"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(carpeta.ruta() / "logs"));  // nothing written to the other copy's log
}

TEST(SinVentanas, SigtermDetieneAlWorkerBloqueadoEnUnaLectura) {
    pruebas::SucursalPrueba sucursal;
    ServidorTcp callado;  // accepts and never answers
    callado.escucha("127.0.0.1", "0");
    sucursal.ajuste("servidor", "127.0.0.1");
    sucursal.ajuste("puerto", std::to_string(callado.puerto()));
    sucursal.ajuste("huella_servidor", pruebas::certificadoPrueba().huella);

    Programa programa(sucursal.datos());
    ASSERT_TRUE(programa.inicio());
    auto conexion = callado.acepta(60s);
    ASSERT_TRUE(conexion) << programa.salida();
    conexion->usaTls(pruebas::contextoServidorPrueba());
    ASSERT_TRUE(conexion->abreTls(60s)) << conexion->descripcionError();
    TTransport t(*conexion);
    t.tiempos.recepcion = 60s;
    ASSERT_EQ(t.leeString(), protocolo::kPalabraSaludo);  // the worker now waits for the answer

    programa.senal(SIGTERM);
    EXPECT_EQ(programa.espera(30s), 0) << programa.salida();
    const std::string salida = programa.salida();
    EXPECT_NE(salida.find("Sucursal: Matriz"), std::string::npos) << salida;
    EXPECT_NE(salida.find("Se pidió detener Vexlor Cliente (SIGTERM)."), std::string::npos) << salida;
    EXPECT_NE(salida.find("Desconectado"), std::string::npos) << salida;
    EXPECT_NE(salida.find("Vexlor Cliente se detuvo."), std::string::npos) << salida;
    // The same lines in the day's log file.
    std::string archivo;
    for (const auto& e : std::filesystem::directory_iterator(sucursal.datos() / "logs")) archivo += pruebas::leeArchivo(e.path());
    EXPECT_NE(archivo.find("Vexlor Cliente se detuvo."), std::string::npos);
}
