/*
 * Runs a scripted head-office end on a background thread. The constructor listens on loopback, and
 * the thread accepts one client within 30 seconds and opens TLS with the test server context. It
 * then hands the script a TTransport with a 10-second receive limit and closes the socket; a
 * failed accept or TLS open skips the script. contestaSaludo plays the server side of the
 * handshake.
 */
#include "PeerGuionado.h"

#include <gtest/gtest.h>

#include "link/Protocolo.h"
#include "support/CertificadoPrueba.h"

namespace vx::pruebas {

using namespace std::chrono_literals;

PeerGuionado::PeerGuionado(std::function<void(TTransport&)> guion) {
    escucha_.escucha("127.0.0.1", "0");
    hilo_ = std::thread([this, guion = std::move(guion)] {
        auto s = escucha_.acepta(30s);
        if (!s) return;
        s->usaTls(contextoServidorPrueba());
        if (!s->abreTls(30s)) return;
        TTransport t(*s);
        t.tiempos.recepcion = 10s;
        try {
            guion(t);
        } catch (const std::exception&) {
            // The client may end the connection in the middle of a script.
        }
        s->cierra();
    });
}

PeerGuionado::~PeerGuionado() {
    escucha_.cierra();
    hilo_.join();
}

void contestaSaludo(TTransport& t, const std::string& password) {
    EXPECT_EQ(t.leeString(), protocolo::kPalabraSaludo);
    protocolo::Saludo s;
    ASSERT_TRUE(protocolo::leeSaludo(t.leeListaParams(), s));
    s.reto = protocolo::nuevoReto();
    std::vector<std::string> reto{s.reto};
    t.enviaStr(protocolo::kPalabraReto, reto);
    EXPECT_EQ(t.leeString(), protocolo::kPalabraPrueba);
    // Reads the client's proof and discards it unchecked.
    t.leeListaParams();
    // Answers with the server proof over the greeting and the challenge just issued.
    t.enviaMsg(protocolo::pruebaServidor(Secreto(password), s), false);
}

TiemposWorker tiemposCortos() {
    TiemposWorker t;
    t.sondeo = 50ms;
    t.rondasPing = 5;
    t.recepcion = 10s;
    t.intervalo = [] { return 3600; };
    t.marcaSegura = 0ms;
    return t;
}

}  // namespace vx::pruebas
