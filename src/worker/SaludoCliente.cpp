/*
 * Runs the branch's side of the handshake on one transport: it sends the greeting, reads the
 * challenge into `r.saludo`, answers with the client proof and checks the server's reply against
 * the expected server proof. Each refusal returns a result with `aceptado` false and a text, and
 * `fConectado` is cleared when the stream can no longer be trusted.
 */
#include "worker/SaludoCliente.h"

namespace vx {
namespace {

ResultadoSaludo rechazado(std::string texto) {
    ResultadoSaludo r;
    r.rechazo = std::move(texto);
    return r;
}

}  // namespace

ResultadoSaludo saludaServidor(TTransport& t, const Secreto& clave, int sucursal,
                               std::chrono::system_clock::time_point ahora) {
    ResultadoSaludo r;
    r.saludo = protocolo::nuevoSaludo(sucursal, ahora);
    std::vector<std::string> prm = protocolo::parametros(r.saludo);
    t.enviaStr(protocolo::kPalabraSaludo, prm);
    // The tighter limits hold from the first word read until the server's proof has matched; only
    // then are the defaults put back.
    t.limites = LimitesTransporte::previos();
    const std::string palabra = t.leeString();
    if (palabra != protocolo::kPalabraReto) {
        // Anything but a challenge: a refusal in "MSG", or a peer that is not ours.
        if (palabra == "MSG") {
            const auto p = t.leeListaParams();
            // A "MSG" with no parameters gives an empty refusal text.
            return rechazado(p.empty() ? std::string() : p.front());
        }
        t.fConectado = false;  // the stream is out of step
        return rechazado("Error");
    }
    if (!protocolo::leeReto(t.leeListaParams(), r.saludo)) {
        t.fConectado = false;
        return rechazado("Error");
    }
    prm = {protocolo::pruebaCliente(clave, r.saludo)};
    t.enviaStr(protocolo::kPalabraPrueba, prm);
    const std::string respuesta = t.leeMsg();
    if (!t.fConectado || !protocolo::mismaPrueba(respuesta, protocolo::pruebaServidor(clave, r.saludo)))
        return rechazado(respuesta);
    t.limites = LimitesTransporte{};
    r.aceptado = true;
    return r;
}

}  // namespace vx
