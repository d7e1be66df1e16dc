/*
 * These helpers run the branch program headless over a branch's data folder and point it at the
 * test server on loopback. The first run is polled until `hechos` first moves and then killed with
 * SIGKILL, and `trasMuerte` inspects what it left. A second run is then polled until `hechos`
 * reaches `total` and stopped with SIGTERM, which must give exit code 0.
 */
#include "servidor/MuerteSucursal.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <iostream>
#include <thread>

#include "db/ContrasenaServidor.h"
#include "support/CertificadoPrueba.h"
#include "support/ProgramaPrueba.h"

namespace vx::pruebas {
namespace {

using namespace std::chrono_literals;

ProgramaPrueba lanza(SucursalPrueba& s, const std::string& nombre) {
    return ProgramaPrueba({VEXLOR_CLIENTE_EXE, "--headless", "--dir", s.datos().string()}, s.datos() / nombre);
}

}  // namespace

void apuntaAlServidor(SucursalPrueba& sucursal, int puerto, const char* acceso) {
    sucursal.ajuste("servidor", "127.0.0.1");
    sucursal.ajuste("puerto", std::to_string(puerto));
    sucursal.ajuste("segundos", "10");
    // The access password is stored encrypted with CifraContrasena.
    sucursal.ajuste("Vexlor_password", CifraContrasena(Secreto(acceso)));
    // The branch pins the test certificate by its fingerprint.
    sucursal.ajuste("huella_servidor", certificadoPrueba().huella);
}

void mataYReanuda(SucursalPrueba& sucursal, const std::function<int()>& hechos, int total,
                  const std::function<void()>& trasMuerte) {
    {
        ProgramaPrueba primera = lanza(sucursal, "primera.txt");
        ASSERT_TRUE(primera.inicio());
        int vistos = 0;
        // At 10 ms per poll, 12000 polls allow up to 120 s.
        for (int i = 0; i < 12000 && (vistos = hechos()) == 0; ++i) std::this_thread::sleep_for(10ms);
        // SIGKILL gives the program no chance to finish or clean up its work.
        primera.senal(SIGKILL);
        primera.espera(30s);
        // If the first run did nothing, the fatal assertion returns from here and the second run
        // never starts.
        ASSERT_GT(vistos, 0) << primera.salida();
        std::cerr << "muerta con " << vistos << " de " << total << " hechos\n";
    }
    trasMuerte();
    ProgramaPrueba segunda = lanza(sucursal, "segunda.txt");
    ASSERT_TRUE(segunda.inicio());
    // The same 120 s cap applies while the second run finishes the work.
    for (int i = 0; i < 12000 && hechos() < total; ++i) std::this_thread::sleep_for(10ms);
    segunda.senal(SIGTERM);
    EXPECT_EQ(segunda.espera(60s), 0) << segunda.salida();
    EXPECT_EQ(hechos(), total) << segunda.salida();
}

}  // namespace vx::pruebas
