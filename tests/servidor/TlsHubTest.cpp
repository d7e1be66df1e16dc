#include <gtest/gtest.h>

#include "link/Socket.h"
#include "servidor/Hub.h"
#include "support/CertificadoPrueba.h"
#include "support/Consultas.h"
#include "support/ProxyCorte.h"

using namespace vx;
using namespace vx::pruebas;
using namespace std::chrono_literals;

namespace {

// What head office sends of the handshake before any data: a probe
// connection through the relay.
std::size_t saludoTlsDelServidor(ProxyCorte& relevo) {
    SocketTcp sonda;
    sonda.usaTls(ContextoTls::cliente(), certificadoPrueba().huella);
    EXPECT_TRUE(sonda.conecta("127.0.0.1", relevo.puerto(), 30s)) << sonda.descripcionError();
    const std::size_t bytes = relevo.pasados(ProxyCorte::Sentido::AlCliente);
    sonda.cierra();
    return bytes;
}

std::string marcas(EmpresaPrueba& e) {
    return en(e, "select sucursal_id, tabla_id, max_vexlor from orb_sync_tmax order by 1, 2");
}

int cuenta(EmpresaPrueba& e, const std::string& nombre) {
    return std::stoi(en(e, "select count(*) from articulos where nombre = '" + nombre + "'"));
}

}  // namespace

// A relay in the middle that flips or injects bytes once the handshake is
// done: the connection ends with a clear error, nothing is applied on either
// side and no mark moves; the next clean pass delivers everything.
TEST(TlsHub, UnRelevoQueAlteraElEnlaceNoAplicaNadaNiMueveMarcas) {
    Hub hub;
    hub.pasada(hub.norte, 3);
    ProxyCorte relevo(std::stoi(hub.puertoServidor()));
    const std::size_t saludo = saludoTlsDelServidor(relevo);
    ASSERT_GT(saludo, 0u);

    using S = ProxyCorte::Sentido;
    struct Caso {
        const char* nombre;
        S sentido;
        std::size_t posicion;
        std::string bytes;  // empty: flip a byte
        std::size_t tras;
        bool enLaOficina;  // where the error is logged
    };
    const Caso casos[] = {
        {"byte invertido hacia la sucursal", S::AlCliente, saludo + 10, "", 0, false},
        {"orden inyectada hacia la sucursal", S::AlCliente, saludo, "MAX\r\n", 0, false},
        // Once head office answered the greeting.
        {"orden inyectada hacia la oficina", S::AlServidor, 0, "MAX\r\n", saludo + 1, true},
    };
    int i = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const std::string n = std::to_string(++i);
        ejecuta(hub.norte.db(), "insert into articulos (articulo_id, nombre, estatus) values (-1, 'Norte " + n + "', 'A')");
        ejecuta(hub.oficina.db(), "insert into articulos (articulo_id, nombre, estatus) values (-1, 'Oficina " + n + "', 'A')");
        const std::string marcasOficina = marcas(hub.oficina), marcasNorte = marcas(hub.norte);
        const std::size_t lineasServidor = hub.logServidor.lineas().size();

        relevo.alteraEn(caso.sentido, caso.posicion, caso.bytes, caso.tras);
        BitacoraMemoria log;
        hub.pasada(hub.norte, 1, relevo.puerto(), &log);
        ASSERT_TRUE(relevo.altero());

        EXPECT_EQ(cuenta(hub.oficina, "Norte " + n), 0);
        EXPECT_EQ(cuenta(hub.norte, "Oficina " + n), 0);
        EXPECT_EQ(marcas(hub.oficina), marcasOficina);
        EXPECT_EQ(marcas(hub.norte), marcasNorte);
        const auto lineas = caso.enLaOficina ? hub.logServidor.lineas() : log.lineas();
        bool explicado = false;
        for (std::size_t l = caso.enLaOficina ? lineasServidor : 0; l < lineas.size(); ++l)
            explicado |= lineas[l].find("datos alterados") != std::string::npos;
        EXPECT_TRUE(explicado) << "the log says the link was tampered with";

        hub.pasada(hub.norte, 2, relevo.puerto());
        EXPECT_EQ(cuenta(hub.oficina, "Norte " + n), 1);
        EXPECT_EQ(cuenta(hub.norte, "Oficina " + n), 1);
    }
}

// Both ends with TLS off still replicate, and both logs warn about it.
TEST(TlsHub, SinTlsEnAmbosLadosReplicaConAviso) {
    Hub hub(false);
    auto ajustes = hub.ajustesServidor();
    ajustes.tls = false;
    BitacoraMemoria logServidor;
    servidor::ServidorVexlor oficina(ajustes, logServidor);
    oficina.inicia();
    EnlacePrueba sinTls(false);
    ejecuta(hub.norte.db(), "insert into articulos (articulo_id, nombre, estatus) values (-1, 'Sin TLS', 'A')");
    BitacoraMemoria log;
    hub.pasada(hub.norte, 1, std::to_string(oficina.puerto()), &log);
    oficina.detiene();
    EXPECT_EQ(cuenta(hub.oficina, "Sin TLS"), 1);
    EXPECT_TRUE(log.contiene("TLS está apagado")) << "branch log";
    EXPECT_TRUE(logServidor.contiene("TLS está apagado")) << "head office log";
}

// A branch that pins another certificate never talks to the server, and a
// branch without TLS facing a TLS server is refused: clear errors, nothing applied.
TEST(TlsHub, HuellaAjenaOSucursalSinTlsNoReplican) {
    Hub hub;
    hub.pasada(hub.norte, 3);
    ejecuta(hub.norte.db(), "insert into articulos (articulo_id, nombre, estatus) values (-1, 'Rechazado', 'A')");
    struct Caso {
        const char* nombre;
        bool tls;
        std::string huella;
        const char* textoSucursal;
        const char* textoOficina;
    };
    std::string ajena = certificadoPrueba().huella;
    ajena[1] = ajena[1] == '0' ? '1' : '0';
    const Caso casos[] = {
        {"huella de otro servidor", true, ajena, "no coincide", nullptr},
        // The server closes without a word the plain branch could read: its
        // log has the warning that TLS is off, head office's the reason.
        {"sucursal sin TLS", false, "", "", "saludo TLS no se completó"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const std::size_t lineasServidor = hub.logServidor.lineas().size();
        TConfigCliente c = ConfigCliente();
        c.tls = caso.tls;
        c.huellaServidor = caso.huella;
        fijaConfigCliente(c);
        BitacoraMemoria log;
        std::string final;
        hub.replicaHasta(hub.norte, [&log] { return log.contiene("<i>Desconectado"); }, {}, 60s, log, &final);
        EXPECT_EQ(cuenta(hub.oficina, "Rechazado"), 0);
        EXPECT_NE(final.find(caso.textoSucursal), std::string::npos) << final;
        EXPECT_EQ(log.contiene("TLS está apagado"), !caso.tls);
        if (caso.textoOficina) {
            const auto lineas = hub.logServidor.lineas();
            bool visto = false;
            for (std::size_t l = lineasServidor; l < lineas.size(); ++l)
                visto |= lineas[l].find(caso.textoOficina) != std::string::npos;
            EXPECT_TRUE(visto);
        }
    }
}
