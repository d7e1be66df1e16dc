/*
 * Exercises the socket layer through a connected pair: exact line and byte reads, a read that
 * times out, the peer closing, a close from another thread, and a send after the peer is gone. The
 * parameterized tests run the same calls once over a plain connection and once over TLS, naming
 * each run Plano or Tls. Errors come as ErrorSocket with Winsock-numbered codes, or as a stored
 * last error when throwing is turned off.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "link/CodigosSocket.h"
#include "link/Socket.h"
#include "support/Enlace.h"

using namespace vx;
using namespace std::chrono_literals;
using vx::pruebas::ParConexion;

// The same calls on a plain connection and on TLS.
class SocketPlanoYTls : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Enlace, SocketPlanoYTls, ::testing::Values(false, true),
                         [](const auto& i) { return i.param ? "Tls" : "Plano"; });

TEST_P(SocketPlanoYTls, LineasYBytesExactos) {
    ParConexion par(GetParam());
    // Lines end in CRLF, and the bytes after them are read by exact count with no line end.
    par.cliente.envia("HOLA\r\n12\r\nabc");
    EXPECT_EQ(par.servidor->leeLinea(5s), "HOLA");
    EXPECT_EQ(par.servidor->leeLinea(5s), "12");
    EXPECT_EQ(par.servidor->leeBytes(3, 5s), "abc");
    std::string grande(300000, 'z');
    // The large send runs on its own thread because it can block until the other end reads.
    std::thread t([&] { par.cliente.envia(grande); });
    EXPECT_EQ(par.servidor->leeBytes(grande.size(), 30s), grande);
    t.join();
}

TEST_P(SocketPlanoYTls, EsperaSinDatosYCierreDelOtroLado) {
    ParConexion par(GetParam());
    std::vector<std::pair<RazonSocket, int>> avisos;
    par.servidor->alCambiarEstado = [&](RazonSocket r, int c) { avisos.emplace_back(r, c); };
    // With throwing off, a read that times out returns an empty line and stores the timeout code,
    // and the connection stays open.
    par.servidor->lanzaErrores(false);
    EXPECT_EQ(par.servidor->leeLinea(50ms), "");
    EXPECT_EQ(par.servidor->ultimoError(), kWsaTimedOut);
    EXPECT_FALSE(par.servidor->cerrado());
    par.servidor->lanzaErrores(true);
    par.cliente.envia("sin fin de linea");
    // A partial line with no CRLF followed by a close must end the read with connection reset,
    // mark the socket closed and report Cerrado last.
    par.cliente.cierra();
    try {
        par.servidor->leeLinea(5s);
        FAIL() << "se esperaba un error";
    } catch (const ErrorSocket& e) {
        EXPECT_EQ(e.codigo(), kWsaConnReset);
    }
    EXPECT_TRUE(par.servidor->cerrado());
    ASSERT_FALSE(avisos.empty());
    EXPECT_EQ(avisos.back().first, RazonSocket::Cerrado);
}

TEST_P(SocketPlanoYTls, CerrarDesdeOtroHiloDespiertaLaLectura) {
    ParConexion par(GetParam());
    auto lectura = std::async(std::launch::async, [&] {
        try {
            par.servidor->leeLinea(std::chrono::hours(1));
        } catch (const ErrorSocket& e) {
            return e.codigo();
        }
        return 0;
    });
    // The pause lets the reader block in its hour-long wait, which only the close from this thread
    // can end.
    std::this_thread::sleep_for(50ms);
    par.servidor->cierra();
    ASSERT_EQ(lectura.wait_for(30s), std::future_status::ready);
    EXPECT_NE(lectura.get(), 0);
}

TEST_P(SocketPlanoYTls, EnviarCuandoElOtroLadoSeFueEsUnErrorNoUnaSenal) {
    ParConexion par(GetParam());
    par.servidor.reset();  // the peer's descriptor is closed
    const std::string trozo(64 * 1024, 'x');
    int codigo = 0;
    // The first sends may be taken by socket buffers, so chunks of 64 KiB keep going until one
    // fails; under POSIX a SIGPIPE would end the process instead of throwing.
    for (int i = 0; i < 1000 && codigo == 0; ++i) {
        try {
            par.cliente.envia(trozo);
        } catch (const ErrorSocket& e) {
            codigo = e.codigo();
        }
    }
    EXPECT_NE(codigo, 0);
}

TEST(Socket, ConexionRechazadaYNombreDesconocido) {
    SocketTcp s;
    // A port nobody listens on: take one and release it.
    int puertoLibre = 0;
    {
        ServidorTcp tmp;
        // Port 0 lets the system choose a port, and closing the listener at the end of the block
        // leaves that port free.
        tmp.escucha("127.0.0.1", "0");
        puertoLibre = tmp.puerto();
    }
    EXPECT_FALSE(s.conecta("127.0.0.1", std::to_string(puertoLibre)));
    EXPECT_EQ(s.ultimoError(), kWsaConnRefused);
    // A name under .invalid never resolves, so the resolver's not-found error becomes host not
    // found.
    EXPECT_FALSE(s.conecta("nombre-que-no-existe.invalid", "4445"));
    EXPECT_EQ(s.ultimoError(), kWsaHostNotFound);
}
