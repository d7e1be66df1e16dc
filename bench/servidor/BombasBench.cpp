// The server's peak memory while connections that never log in send memory
// bombs (greetings of line feeds, huge announced blocks) or just sit idle,
// against the same server with only idle connections, in the same run.
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "Medicion.h"
#include "core/log/BitacoraConsola.h"
#include "link/Protocolo.h"
#include "servidor/ServidorVexlor.h"
#include "support/CarpetaDatosPrueba.h"
#include "support/ConexionCruda.h"
#include "support/Enlace.h"

using namespace vx;
using namespace std::chrono_literals;

namespace {

constexpr int kConexiones = 64;

// The server's peak while `kConexiones` connections from as many addresses
// send `bytes` each and wait for the server to close them.
double picoCon(const std::string& bytes) {
    servidor::AjustesServidor a;
    a.direccion = "127.0.0.1";
    a.puerto = "0";
    a.passwordAcceso = Secreto("acceso");
    a.maxPrevias = kConexiones;
    a.plazoSaludo = 2s;
    a.tls = false;  // the bombs are the protocol's own bytes, the same inside TLS
    std::ostringstream salida;
    TBitacoraConsola log(salida);
    servidor::ServidorVexlor s(a, log);
    s.inicia();
    bench::reiniciaMemoriaPico();
    std::vector<std::unique_ptr<pruebas::ConexionCruda>> conexiones;
    for (int i = 0; i < kConexiones; ++i) {
        conexiones.push_back(std::make_unique<pruebas::ConexionCruda>("127.0.1." + std::to_string(i + 1), s.puerto()));
        conexiones.back()->envia(bytes);
    }
    for (auto& c : conexiones) c->hastaElCierre();
    const double pico = bench::memoriaPicoMiB();
    s.detiene();
    return pico;
}

}  // namespace

int main() {
    pruebas::CarpetaDatosPrueba datos;  // the server's log goes to a temporary folder
    const double reposo = picoCon("");
    const double lineas = picoCon(pruebas::bloqueParametros(protocolo::kPalabraSaludo, std::string(22000, '\n')));
    const double enorme = picoCon(std::string(protocolo::kPalabraSaludo) + "\r\n999999999\r\n" + std::string(60000, 'A'));
    bench::figura("servidor_pico_ociosas", reposo, "MiB");
    bench::figura("servidor_pico_saludo_de_saltos", lineas, "MiB");
    bench::figura("servidor_pico_bloque_enorme", enorme, "MiB");
    bench::figura("servidor_bombas_contra_ociosas", std::max(lineas, enorme) / reposo, "x");
    return 0;
}
