// The link's TLS cost: 64 MiB sent in 64 KiB writes over loopback, and 2 000
// one-line request/answer round trips, over TLS against the same over a
// plain connection in the same run; and the cost of one TLS handshake
// against one plain TCP connect.
#include <future>
#include <string>

#include "Medicion.h"
#include "support/Enlace.h"

using namespace vx;
using namespace std::chrono_literals;
using vx::pruebas::ParConexion;

namespace {

constexpr std::size_t kTrozo = 64 * 1024;
constexpr int kTrozos = 1024;
constexpr int kVueltas = 2000;

void transfiere(ParConexion& par) {
    const std::string trozo(kTrozo, 'x');
    auto envio = std::async(std::launch::async, [&] {
        for (int i = 0; i < kTrozos; ++i) par.cliente.envia(trozo);
    });
    for (int i = 0; i < kTrozos; ++i) par.servidor->leeBytes(kTrozo, 60s);
    envio.get();
}

void idaYVuelta(ParConexion& par) {
    auto eco = std::async(std::launch::async, [&] {
        for (int i = 0; i < kVueltas; ++i) par.servidor->envia(par.servidor->leeLinea(60s) + "\r\n");
    });
    for (int i = 0; i < kVueltas; ++i) {
        par.cliente.envia("PING\r\n");
        par.cliente.leeLinea(60s);
    }
    eco.get();
}

double mide(bool tls, void (*trabajo)(ParConexion&)) {
    ParConexion par(tls);
    return bench::mejorTiempo(5, [&] { trabajo(par); });
}

}  // namespace

int main() {
    const double planoDatos = mide(false, transfiere), tlsDatos = mide(true, transfiere);
    const double planoVueltas = mide(false, idaYVuelta), tlsVueltas = mide(true, idaYVuelta);
    const double planoConexion = bench::mejorTiempo(20, [] { ParConexion par(false); });
    const double tlsConexion = bench::mejorTiempo(20, [] { ParConexion par(true); });
    bench::figura("tls_datos_plano", kTrozo * double(kTrozos) / planoDatos / (1 << 20), "MiB/s");
    bench::figura("tls_datos_tls", kTrozo * double(kTrozos) / tlsDatos / (1 << 20), "MiB/s");
    bench::figura("tls_datos_costo", tlsDatos / planoDatos, "x");
    bench::figura("tls_ida_y_vuelta_costo", tlsVueltas / planoVueltas, "x");
    bench::figura("tls_conexion_ms", tlsConexion * 1000, "ms");
    bench::figura("tls_conexion_costo", tlsConexion / planoConexion, "x");
    return 0;
}
