/*
 * Checks TTransport, the framing layer over a connected socket pair. Enlace wraps both ends of a
 * ParConexion in TTransport objects that write to one in-memory log; tests either read the raw
 * bytes one side wrote, or feed raw bytes and read them through the other TTransport. A command
 * travels as a line, and a parameter block as a length line followed by that many bytes of
 * codificaTexto over compressed text. A failed read must clear fConectado, while a short poll that
 * merely times out must not.
 */
#include <gtest/gtest.h>

#include "core/Compresion.h"
#include "core/EncdDecd_Vexlor.h"
#include "link/CodigosSocket.h"
#include "link/Transport.h"
#include "support/Enlace.h"

using namespace vx;
using namespace std::chrono_literals;
using vx::pruebas::BitacoraMemoria;
using vx::pruebas::ParConexion;

namespace {

struct Enlace {
    ParConexion par;
    TTransport cliente{par.cliente};
    TTransport servidor{*par.servidor};
    BitacoraMemoria log;
    Enlace() {
        cliente.fThisLog = &log;
        servidor.fThisLog = &log;
        // Reads wait up to 10 s unless a test lowers tiempos.recepcion to provoke a time-out.
        cliente.tiempos.recepcion = 10s;
        servidor.tiempos.recepcion = 10s;
    }
    // What reached the server side so far (reads with a short wait).
    std::string crudo(std::size_t n) { return par.servidor->leeBytes(n, 5s); }
};

}  // namespace

TEST(Transporte, ComandoSinParametrosEsUnaLinea) {
    Enlace e;
    e.cliente.enviaStr("LISTATB");
    EXPECT_EQ(e.crudo(9), "LISTATB\r\n");
    // Without parameters the command line is all that is sent: no length line follows.
    EXPECT_FALSE(e.par.servidor->esperaDatos(50ms));
}

TEST(Transporte, ListaVaciaEnviaBloque) {
    Enlace e;
    std::vector<std::string> vacia;
    e.cliente.enviaStr("ESTATUS", vacia);
    EXPECT_EQ(e.par.servidor->leeLinea(5s), "ESTATUS");
    const std::string largo = e.par.servidor->leeLinea(5s);
    // Even an empty list sends a length line and a non-empty block, which decodes and decompresses
    // back to an empty string.
    ASSERT_GT(std::stoi(largo), 0);
    const std::string bloque = e.crudo(static_cast<std::size_t>(std::stoi(largo)));
    EXPECT_EQ(descomprime(decodificaTexto(bloque)), "");
}

TEST(Transporte, ParametrosIdaYVueltaYLaListaSeVacia) {
    Enlace e;
    std::vector<std::string> p{"1", "Artículo ñandú €", "", "último"};
    const auto copia = p;
    e.cliente.enviaStr("MSG", p);
    // enviaStr takes the list by reference and empties it after sending, so the comparison below
    // uses the copy.
    EXPECT_TRUE(p.empty());
    EXPECT_EQ(e.servidor.leeString(), "MSG");
    EXPECT_EQ(e.servidor.leeListaParams(), copia);
    e.cliente.enviaMsg("hola", false);
    EXPECT_EQ(e.servidor.leeMsg(), "hola");
}

TEST(Transporte, MaxConYSinCuentaDeFilas) {
    Enlace e;
    // A row count of 0 is left out, giving three parameters, while 25 adds a fourth.
    e.cliente.enviaMax(3, 14, 900, 0);
    e.cliente.enviaMax(3, 14, 901, 25);
    EXPECT_EQ(e.servidor.leeString(), "MAX");
    EXPECT_EQ(e.servidor.leeListaParams(), (std::vector<std::string>{"3", "14", "900"}));
    EXPECT_EQ(e.servidor.leeString(), "MAX");
    EXPECT_EQ(e.servidor.leeListaParams(), (std::vector<std::string>{"3", "14", "901", "25"}));
    e.cliente.enviaError("falló ñ");
    EXPECT_EQ(e.servidor.leeString(), "ERROR");
    // The error text travels encoded inside the first parameter, so it is decoded once more after
    // leeListaParams.
    EXPECT_EQ(decodificaTexto(e.servidor.leeListaParams().at(0)), "falló ñ");
    e.cliente.enviaSolicitud("1", "ARTICULOS", "<!d!>46000", "");
    EXPECT_EQ(e.servidor.leeString(), "ENVIA");
    EXPECT_EQ(e.servidor.leeListaParams().size(), 3u);
}

TEST(Transporte, BloqueConRetornoDeCarroTumbaElEnlace) {
    Enlace e;
    // The length 5 covers ab\rcd exactly; leeParams still returns the five bytes, yet a carriage
    // return inside a block drops the link and closes the socket.
    e.par.cliente.envia("5\r\nab\rcd");
    const std::string texto = e.servidor.leeParams();
    EXPECT_EQ(texto, "ab\rcd");
    EXPECT_FALSE(e.servidor.fConectado);
    EXPECT_TRUE(e.par.servidor->cerrado());
}

TEST(Transporte, BloquesDeParametrosInvalidos) {
    struct Caso {
        const char* nombre;
        std::string bytes;
        // The Lv value leeParams logs where it gave up: the cases expect 1 for a negative or
        // oversized length and 4 for the others.
        int paso;
    };
    const Caso casos[] = {
        {"no es número", "abc\r\n", 4},
        {"negativo", "-5\r\n", 1},
        {"demasiado grande", "999999999\r\n", 1},
        {"no decodifica", "4\r\n####", 4},
        {"zlib dañado", std::to_string(codificaTexto("xxxxxxxx").size()) + "\r\n" + codificaTexto("xxxxxxxx"), 4},
    };
    for (const Caso& c : casos) {
        Enlace e;
        e.par.cliente.envia(c.bytes);
        EXPECT_EQ(e.servidor.leeParams(), "") << c.nombre;
        EXPECT_FALSE(e.servidor.fConectado) << c.nombre;
        EXPECT_TRUE(e.log.contiene("PrmE Lv=" + std::to_string(c.paso))) << c.nombre;
    }
    // A block cut short because the peer closed logs Lv=2 together with the announced length,
    // X=10.
    Enlace corto;
    corto.par.cliente.envia("10\r\nabc");
    corto.par.cliente.cierra();
    EXPECT_EQ(corto.servidor.leeParams(), "");
    EXPECT_TRUE(corto.log.contiene("PrmE Lv=2 X=10"));
}

TEST(Transporte, EnlaceCaidoNoEnviaNiLee) {
    Enlace e;
    // With fConectado false neither sends nor reads touch the socket: nothing reaches the server
    // and the waiting PING stays unread.
    e.cliente.fConectado = false;
    std::vector<std::string> p{"x"};
    e.cliente.enviaStr("MSG", p);
    e.cliente.enviaStr("PING");
    EXPECT_FALSE(e.par.servidor->esperaDatos(100ms));
    e.par.servidor->envia("PING\r\n");
    EXPECT_EQ(e.cliente.leeString(), "");
    EXPECT_EQ(e.cliente.leeParams(), "");
}

TEST(Transporte, LecturaCortaNoEsErrorYLaNormalSi) {
    Enlace e;
    std::vector<RazonSocket> avisos;
    std::vector<bool> lanzando;
    // Records each state change together with whether the socket was raising errors at that
    // moment.
    e.par.cliente.alCambiarEstado = [&](RazonSocket r, int) {
        avisos.push_back(r);
        lanzando.push_back(e.par.cliente.lanzaErrores());
    };
    // leeString(50) is a short poll: its time-out is reported once with raising switched off, the
    // link stays up, and raising is restored afterwards.
    EXPECT_EQ(e.cliente.leeString(50), "");
    EXPECT_TRUE(e.cliente.fConectado);
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_FALSE(lanzando[0]) << "during a short poll the socket does not raise";
    EXPECT_TRUE(e.par.cliente.lanzaErrores());
    e.cliente.tiempos.recepcion = 50ms;
    EXPECT_EQ(e.cliente.leeString(), "");
    ASSERT_EQ(avisos.size(), 2u);
    EXPECT_TRUE(lanzando[1]) << "the default time-out is reported as an error";
    EXPECT_EQ(e.par.cliente.ultimoError(), kWsaTimedOut);
    EXPECT_FALSE(e.cliente.fConectado) << "and the conversation is out of step";
}

// A line longer than the limit cannot be consumed: a short poll that meets
// one ends the link instead of finding it again at every round.
TEST(Transporte, LineaDemasiadoLargaEnLecturaCortaTerminaElEnlace) {
    Enlace e;
    e.par.servidor->envia(std::string(SocketTcp::kLineaMaxima + 10, 'x'));
    std::string linea = "sin leer";
    // At most 100 short polls; the loop stops as soon as the link drops.
    for (int i = 0; i < 100 && e.cliente.fConectado; ++i) linea = e.cliente.leeString(50);
    EXPECT_EQ(linea, "");
    EXPECT_FALSE(e.cliente.fConectado);
    EXPECT_TRUE(e.par.cliente.cerrado());
    EXPECT_TRUE(e.log.contiene("<> El servidor envió una línea demasiado larga; se termina la conexión."));
}

TEST(Transporte, LeeMsgRechazaOtraPalabra) {
    Enlace e;
    e.par.servidor->envia("HOLA\r\n");
    // leeMsg accepts only its own command word; HOLA returns "Error" and drops the link.
    EXPECT_EQ(e.cliente.leeMsg(), "Error");
    EXPECT_FALSE(e.cliente.fConectado);
}

TEST(Transporte, NumeroDeConfirmacion) {
    Enlace e;
    // The eight bytes feed two LeeInt calls; a third call finds nothing within 50 ms and yields 0.
    e.par.servidor->envia(std::string("\x39\x30\x00\x00\xFE\xFF\xFF\xFF", 8));
    EXPECT_EQ(e.cliente.LeeInt(), 12345);
    EXPECT_EQ(e.cliente.LeeInt(), -2);
    e.cliente.tiempos.recepcion = 50ms;
    EXPECT_EQ(e.cliente.LeeInt(), 0);
}
