// Who head office serves: connections that have not logged in (capped apart
// from branch sessions and per address, with a deadline), memory bombs before
// login, failed logins, a thread that cannot be created, an empty password.
#include <gtest/gtest.h>

#include <system_error>
#include <thread>

#include "core/FechaHora.h"
#include "core/Texto.h"
#include "link/Protocolo.h"
#include "link/Transport.h"
#include "servidor/AdmisionConexiones.h"
#include "servidor/FrenoIntentos.h"
#include "servidor/Hub.h"
#include "support/AjustesServidorPrueba.h"
#include "support/ConexionCruda.h"
#include "support/Enlace.h"

using namespace vx;
using namespace vx::servidor;
using namespace std::chrono_literals;
using pruebas::BitacoraMemoria;
using pruebas::bloqueParametros;
using pruebas::ConexionCruda;

namespace {

// The greeting of branch 2, as raw bytes.
std::string saludo() {
    return bloqueParametros(protocolo::kPalabraSaludo,
                            uneLineas(protocolo::parametros(protocolo::nuevoSaludo(2, std::chrono::system_clock::now()))));
}

AjustesServidor ajustesSinBase() {
    AjustesServidor a = pruebas::ajustesServidorPrueba("127.0.0.1/1:/no/existe.fdb", "acceso secreto");
    a.maxPrevias = 8;
    a.maxPorDireccion = 2;
    a.plazoSaludo = 1s;
    // These connections speak raw bytes; the caps in front of the sessions
    // are the same with TLS on.
    a.tls = false;
    return a;
}

// Head office and its branches with the server under the caps `ajusta` sets.
struct RedAcotada {
    pruebas::Hub hub{false};
    std::unique_ptr<ServidorVexlor> servidor;
    explicit RedAcotada(const std::function<void(AjustesServidor&)>& ajusta) {
        auto a = hub.ajustesServidor();
        ajusta(a);
        servidor = std::make_unique<ServidorVexlor>(a, hub.logServidor);
        servidor->inicia();
    }
};

}  // namespace

// ---- the pieces, without the network ---------------------------------------------------

TEST(FrenoIntentos, CadaFalloDuplicaLaEsperaHastaElTopeYUnExitoLaOlvida) {
    auto ahora = FrenoIntentos::Reloj::time_point{};
    FrenoIntentos f({100ms, 1000ms, 3}, [&] { return ahora; });
    struct Caso {
        int fallos;
        std::chrono::milliseconds espera;
    };
    for (const Caso& c : {Caso{1, 100ms}, Caso{2, 200ms}, Caso{3, 400ms}, Caso{4, 800ms}, Caso{5, 1000ms}, Caso{9, 1000ms}}) {
        f.exito("a");
        for (int i = 0; i < c.fallos; ++i) f.fallo("a");
        EXPECT_EQ(f.espera("a"), c.espera) << c.fallos << " fallos";
    }
    ahora += 1500ms;
    EXPECT_EQ(f.espera("a"), 0ms) << "the wait ends";
    EXPECT_EQ(f.espera("nunca"), 0ms);
    for (const char* d : {"b", "c", "d", "e"}) f.fallo(d);
    EXPECT_EQ(f.direcciones(), 3u) << "the table keeps at most maxDirecciones addresses";
}

TEST(AdmisionConexiones, PreviasPorDireccionYSesionesSeCuentanAparte) {
    FrenoIntentos freno;
    ContadoresServidor cuentas;
    AdmisionConexiones a({1, 3, 2}, freno, cuentas);
    EXPECT_FALSE(a.admite("x"));
    EXPECT_FALSE(a.admite("x"));
    EXPECT_EQ(a.admite("x"), std::string(AdmisionConexiones::kPorDireccion));
    EXPECT_FALSE(a.admite("y"));
    EXPECT_EQ(a.admite("z"), std::string(AdmisionConexiones::kOcupado)) << "every pre-login slot taken";
    EXPECT_FALSE(a.entra("x")) << "a login moves to the sessions";
    EXPECT_FALSE(a.admite("z")) << "and frees its pre-login slot";
    EXPECT_EQ(a.entra("y"), std::string(AdmisionConexiones::kOcupado)) << "every session slot taken";
    a.sale("y", false);
    a.sale("x", true);
    EXPECT_FALSE(a.entra("x"));
    EXPECT_EQ(a.sesiones(), 1);
    EXPECT_EQ(a.previas(), 1);
    EXPECT_EQ(cuentas.ocupado, 2);
    EXPECT_EQ(cuentas.porDireccion, 1);
    a.falloLogin("w");
    EXPECT_NE(a.admite("w")->find("intentos fallidos"), std::string::npos);
    EXPECT_EQ(AdmisionConexiones::direccion("[::1]:4445"), "[::1]");
    EXPECT_EQ(AdmisionConexiones::direccion("127.0.0.2:5000"), "127.0.0.2");
}

// ---- the server --------------------------------------------------------------------------

TEST(Admision, BombasAntesDelLoginSeRechazanConMemoriaAcotada) {
    BitacoraMemoria log;
    ServidorVexlor s(ajustesSinBase(), log);
    s.inicia();
    struct Caso {
        const char* nombre;
        std::string bytes;
    };
    const Caso casos[] = {
        {"greeting of line feeds", bloqueParametros(protocolo::kPalabraSaludo, std::string(22000, '\n'))},
        {"parameter block announced huge", std::string(protocolo::kPalabraSaludo) + "\r\n999999999\r\n"},
        {"a few hundred lines in a small block", bloqueParametros(protocolo::kPalabraSaludo, std::string(300, '\n'))},
    };
    int esperados = 0;
    for (const Caso& c : casos) {
        // Each from an address of its own: the per-address cap is not under test.
        ConexionCruda x("127.0.0." + std::to_string(10 + esperados), s.puerto());
        ASSERT_TRUE(x.conectada());
        x.envia(c.bytes);
        EXPECT_EQ(x.hastaElCierre().find("MSG"), std::string::npos) << c.nombre << ": no answer but the close";
        ++esperados;
        for (int i = 0; i < 3000 && s.contadores().limitesExcedidos < esperados; ++i) std::this_thread::sleep_for(10ms);
        EXPECT_EQ(s.contadores().limitesExcedidos, esperados) << c.nombre;
    }
    EXPECT_TRUE(log.contiene("excedió un límite")) << "the lines over the cap";
    EXPECT_TRUE(log.contiene("PrmE Lv=")) << "the block over the cap";
    EXPECT_EQ(s.contadores().loginsFallidos, 0) << "a bomb is not a password guess";
}

TEST(Admision, UnaConexionQueNoSeIdentificaATiempoSeCierra) {
    BitacoraMemoria log;
    auto a = ajustesSinBase();
    a.plazoSaludo = 200ms;
    ServidorVexlor s(a, log);
    s.inicia();
    ConexionCruda lenta("127.0.0.1", s.puerto());
    lenta.envia(std::string(protocolo::kPalabraSaludo) + "\r\n");  // and never the rest
    lenta.hastaElCierre();
    EXPECT_EQ(s.contadores().plazosVencidos, 1);
    EXPECT_TRUE(log.contiene("no se identificó a tiempo"));
}

TEST(Admision, ElContrasenaEquivocadaFrenaLaDireccionYSeLoDice) {
    BitacoraMemoria log;
    auto a = ajustesSinBase();
    a.freno.base = 1h;  // no later connection from the address within the test
    ServidorVexlor s(a, log);
    s.inicia();
    {
        SocketTcp socket;
        ASSERT_TRUE(socket.conecta("127.0.0.1", std::to_string(s.puerto())));
        TTransport t(socket);
        protocolo::Saludo datos;
        EXPECT_FALSE(pruebas::saludaComo(t, 2, Secreto("otra"), datos));
    }
    ConexionCruda y("127.0.0.1", s.puerto());
    y.envia(saludo());
    EXPECT_NE(pruebas::textoMsg(y.hastaElCierre()).find("intentos fallidos desde esta dirección; espere"),
              std::string::npos) << "a line the branch logs";
    EXPECT_EQ(s.contadores().loginsFallidos, 1);
    EXPECT_EQ(s.contadores().frenadas, 1);
    EXPECT_TRUE(log.contiene("intentos fallidos desde esta dirección"));
    ConexionCruda otra("127.0.0.4", s.puerto());
    otra.envia(saludo());
    EXPECT_EQ(otra.hastaElCierre().rfind(protocolo::kPalabraReto, 0), 0u) << "other addresses are not slowed down";
    EXPECT_EQ(s.contadores().frenadas, 1);
}

TEST(Admision, UnHiloQueNoSePuedeCrearRechazaSoloEsaConexion) {
    BitacoraMemoria log;
    int intentos = 0;
    ServidorVexlor s(ajustesSinBase(), log, [] { return std::chrono::system_clock::now(); },
                     [&intentos](std::function<void()> trabajo) {
        if (++intentos == 1) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::thread(std::move(trabajo));
    });
    s.inicia();
    {
        ConexionCruda x("127.0.0.1", s.puerto());
        x.envia(saludo());
        EXPECT_EQ(x.hastaElCierre(), "") << "closed without an answer";
    }
    EXPECT_EQ(s.contadores().hilosFallidos, 1);
    EXPECT_TRUE(log.contiene("No se pudo crear el hilo"));
    ConexionCruda y("127.0.0.1", s.puerto());
    y.envia(saludo());
    EXPECT_EQ(y.hastaElCierre().rfind(protocolo::kPalabraReto, 0), 0u) << "the server goes on serving";
}

TEST(Admision, SinContrasenaCompartidaSoloEntranLasClavesPropiasSalvoQueSePermita) {
    BitacoraMemoria log;
    auto a = ajustesSinBase();
    a.passwordAcceso = Secreto();
    {
        ServidorVexlor s(a, log);
        EXPECT_NO_THROW(s.inicia());
        EXPECT_TRUE(log.contiene("sólo se conectan las sucursales con clave propia"));
    }
    a.permitirPasswordVacio = true;
    ServidorVexlor s(a, log);
    EXPECT_NO_THROW(s.inicia());
    EXPECT_TRUE(log.contiene("No hay contraseña de acceso configurada: cualquier sucursal"));
}

// Sockets that never log in, from one address and more than it may hold,
// while a real branch replicates from another: the branch completes its pass.
TEST(Admision, UnaInundacionDeConexionesOciosasNoDetieneAUnaSucursal) {
    RedAcotada red([](AjustesServidor& a) {
        a.maxPrevias = 6;
        a.maxPorDireccion = 3;
    });
    auto& hub = red.hub;
    auto& s = *red.servidor;
    std::vector<std::unique_ptr<ConexionCruda>> ociosas;
    for (int i = 0; i < 10; ++i) ociosas.push_back(std::make_unique<ConexionCruda>("127.0.0.2", s.puerto()));
    for (int i = 0; i < 1000 && s.contadores().porDireccion < 7; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(s.contadores().porDireccion, 7) << "only three of ten held a slot";
    // The server speaks TLS here, which a raw socket cannot read: it is told
    // nothing it understands, but it is closed and the server says why (the
    // answer itself reaches a real branch: LaSucursalRegistraQueElServidorEstaOcupado).
    ociosas.back()->hastaElCierre();
    EXPECT_TRUE(hub.logServidor.contiene(AdmisionConexiones::kPorDireccion));

    BitacoraMemoria log;
    EXPECT_EQ(hub.pasada(hub.norte, 1, std::to_string(s.puerto()), &log), "");
    EXPECT_TRUE(log.contiene("Listo.")) << "the branch completed its pass during the flood";
}

// The branch logs the busy answer instead of only "Desconectado".
TEST(Admision, LaSucursalRegistraQueElServidorEstaOcupado) {
    RedAcotada red([](AjustesServidor& a) {
        a.maxSesiones = 1;
        a.maxPrevias = 1;
    });
    auto& hub = red.hub;
    auto& s = *red.servidor;
    ConexionCruda ociosa("127.0.0.5", s.puerto());
    for (int i = 0; i < 1000 && !hub.logServidor.contiene("Conexión entrante"); ++i) std::this_thread::sleep_for(10ms);
    BitacoraMemoria log;
    const std::string final = hub.pasada(hub.norte, 1, std::to_string(s.puerto()), &log);
    EXPECT_EQ(final, AdmisionConexiones::kOcupado);
    EXPECT_TRUE(log.contiene(AdmisionConexiones::kOcupado));
}

// With every branch session slot taken a branch that logged in is told the
// server is busy and its worker ends at once; it is served once a slot frees.
TEST(Admision, ConTodasLasSesionesOcupadasLaSucursalSeEnteraYEntraDespues) {
    RedAcotada red([](AjustesServidor& a) { a.maxSesiones = 1; });
    auto& hub = red.hub;
    auto& s = *red.servidor;
    const std::string puerto = std::to_string(s.puerto());
    auto sur = std::make_unique<pruebas::SesionCruda>(puerto);
    ASSERT_EQ(sur->anuncia(pruebas::Hub::kSur, "Sur", hub.ajustesServidor().passwordAcceso), "ESTATUS");

    BitacoraMemoria log;
    hub.pasada(hub.norte, 1, puerto, &log);
    EXPECT_TRUE(log.contiene(AdmisionConexiones::kOcupado));
    EXPECT_FALSE(log.contiene("Listo."));

    sur.reset();
    for (int i = 0; i < 3000 && s.sesionesActivas() > 0; ++i) std::this_thread::sleep_for(10ms);
    BitacoraMemoria despues;
    hub.pasada(hub.norte, 1, puerto, &despues);
    EXPECT_TRUE(despues.contiene("Listo."));
}
