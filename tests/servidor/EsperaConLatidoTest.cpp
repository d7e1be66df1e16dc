// Head office's waits send "PING" between slices no longer than the
// keep-alive interval, over a real connection; the sleep is a recorder.
#include <gtest/gtest.h>

#include <vector>

#include "servidor/EsperaConLatido.h"
#include "support/Enlace.h"

using namespace vx;
using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

// The lines the branch's end receives up to the "FIN" that closes the case.
std::vector<std::string> lineasHastaFin(pruebas::ParConexion& par) {
    std::vector<std::string> lineas;
    for (std::string l; (l = par.cliente.leeLinea(10s)) != "FIN";) {
        if (l.empty()) break;
        lineas.push_back(l);
    }
    return lineas;
}

}  // namespace

TEST(EsperaConLatido, PingEntreTramosDelIntervaloYNadaConElEnlaceCaido) {
    struct Caso {
        milliseconds espera, latido;
        bool conectado;
        std::vector<milliseconds> tramos;
        std::size_t pings;
    };
    const Caso casos[] = {
        {10000ms, 4000ms, true, {4000ms, 4000ms, 2000ms}, 2},
        {5000ms, 4000ms, true, {4000ms, 1000ms}, 1},
        {4000ms, 4000ms, true, {4000ms}, 0},
        {300ms, 4000ms, true, {300ms}, 0},
        {3000ms, 0ms, true, {3000ms}, 0},  // no keep-alive: one plain sleep
        {10000ms, 4000ms, false, {}, 0},
    };
    for (const auto& c : casos) {
        pruebas::ParConexion par;
        TTransport oficina(*par.servidor);
        oficina.fConectado = c.conectado;
        std::vector<milliseconds> tramos;
        servidor::EsperaConLatido espera(oficina, c.latido, [&tramos](milliseconds t) { tramos.push_back(t); });
        espera(c.espera);
        oficina.fConectado = true;
        oficina.enviaStr("FIN");
        EXPECT_EQ(tramos, c.tramos) << c.espera.count() << "/" << c.latido.count();
        EXPECT_EQ(lineasHastaFin(par), std::vector<std::string>(c.pings, "PING")) << c.espera.count();
    }
}
