/*
 * Exercises the TLS layer of SocketTcp end to end over loopback. conversa runs one client on a
 * std::async thread against a server accepted on the main thread, and records what each end
 * opened, read and reported, so one table of handshake cases can check both sides at once. Further
 * tests put a ProxyCorte relay between the ends to alter bytes after the handshake, check that
 * esperaDatos counts only decrypted data, generate a certificate and key on disk, and normalise
 * huella strings as a user might type them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <future>
#include <optional>

#include "link/CodigosSocket.h"
#include "link/Socket.h"
#include "link/tls/CertificadoTls.h"
#include "support/CertificadoPrueba.h"
#include "support/Enlace.h"
#include "support/ProxyCorte.h"
#include "support/ServidorPruebas.h"

using namespace vx;
using namespace std::chrono_literals;
using vx::pruebas::certificadoPrueba;
using vx::pruebas::contextoServidorPrueba;
using vx::pruebas::ParConexion;
using vx::pruebas::ProxyCorte;

namespace {

// What each end saw of one conversation: the client sends "HOLA", the
// server answers "OK".
struct Extremo {
    // abierto is the result of conecta for the client and of abreTls for the server; the error
    // fields are filled even when it is false, because that is where a failed handshake is
    // reported.
    bool abierto = false;
    std::string linea;
    int error = 0;
    std::string descripcion;
};

struct Conversacion {
    Extremo cliente, servidor;
};

// Listening on port "0" lets the system choose a free port, which is read back with puerto(). The
// client thread must be started before acepta, which blocks for up to 10 s waiting for it.
// lanzaErrores(false) on both ends turns failures into ultimoError and descripcionError values
// instead of exceptions, so every case fills both Extremo records.
Conversacion conversa(bool clienteTls, bool servidorTls, const std::string& huella) {
    ServidorTcp escucha;
    escucha.escucha("127.0.0.1", "0");
    auto cliente = std::async(std::launch::async, [&] {
        SocketTcp s;
        s.lanzaErrores(false);
        if (clienteTls) s.usaTls(ContextoTls::cliente(), huella);
        Extremo e;
        e.abierto = s.conecta("127.0.0.1", std::to_string(escucha.puerto()), 10s);
        if (e.abierto) {
            s.envia("HOLA\r\n");
            e.linea = s.leeLinea(10s);
        }
        e.error = s.ultimoError();
        e.descripcion = s.descripcionError();
        return e;
    });
    Conversacion c;
    auto servidor = escucha.acepta(10s);
    if (servidor) {
        servidor->lanzaErrores(false);
        if (servidorTls) servidor->usaTls(contextoServidorPrueba());
        // abreTls is called even when servidorTls is false; the "ambos sin TLS" case expects the
        // full exchange, so without a context it must return true for a plain link.
        c.servidor.abierto = servidor->abreTls(10s);
        if (c.servidor.abierto) c.servidor.linea = servidor->leeLinea(10s);
        // The server answers only when it read exactly HOLA, so a garbled or missing line leaves
        // the client with an empty line.
        if (c.servidor.linea == "HOLA") servidor->envia("OK\r\n");
        c.servidor.error = servidor->ultimoError();
        c.servidor.descripcion = servidor->descripcionError();
        servidor->cierra();
    }
    // get() joins the client thread and rethrows anything it threw, so an exception in the client
    // fails this test rather than being lost.
    c.cliente = cliente.get();
    return c;
}

// Changes only the first character (A becomes B, anything else becomes A), giving a string of the
// same shape that matches no certificate the server offers.
std::string otraHuella() {
    std::string h = certificadoPrueba().huella;
    h[0] = h[0] == 'A' ? 'B' : 'A';
    return h;
}

}  // namespace

TEST(Tls, SaludoSegunCadaExtremo) {
    struct Caso {
        const char* nombre;
        bool clienteTls, servidorTls;
        std::string huella;
        bool clienteAbre;
        const char* textoCliente;  // in the client's error description
        const char* textoServidor;
    };
    const std::string huella = certificadoPrueba().huella;
    std::string minusculas;
    // Each character is lowercased except the colons; the "huella escrita a mano" case expects
    // this to still be accepted, so the comparison ignores case.
    for (char c : huella) minusculas += c == ':' ? c : static_cast<char>(std::tolower(c));
    const Caso casos[] = {
        {"ambos con TLS", true, true, huella, true, "", ""},
        {"huella escrita a mano", true, true, minusculas, true, "", ""},
        {"huella de otro servidor", true, true, otraHuella(), false, "no coincide", ""},
        {"sin huella", true, true, "", false, "no hay una huella", ""},
        {"servidor sin TLS", true, false, huella, false, "saludo TLS no se completó", "habla TLS"},
        {"sucursal sin TLS", false, true, "", true, "", "saludo TLS no se completó"},
        {"ambos sin TLS", false, false, "", true, "", ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const Conversacion c = conversa(caso.clienteTls, caso.servidorTls, caso.huella);
        EXPECT_EQ(c.cliente.abierto, caso.clienteAbre);
        // A case with both expected texts empty must run the full HOLA/OK exchange; any expected
        // error text means neither line arrives.
        const bool completa = *caso.textoCliente == 0 && *caso.textoServidor == 0;
        EXPECT_EQ(c.cliente.linea, completa ? "OK" : "") << c.cliente.descripcion;
        EXPECT_EQ(c.servidor.linea, completa ? "HOLA" : "") << c.servidor.descripcion;
        if (*caso.textoCliente) {
            EXPECT_EQ(c.cliente.error, kErrorTls);
            EXPECT_NE(c.cliente.descripcion.find(caso.textoCliente), std::string::npos) << c.cliente.descripcion;
        }
        if (*caso.textoServidor) {
            EXPECT_EQ(c.servidor.error, kErrorTls);
            EXPECT_NE(c.servidor.descripcion.find(caso.textoServidor), std::string::npos) << c.servidor.descripcion;
        }
        // A plain client facing a TLS server has no text to match, yet its error must be set; it
        // still reports abierto because conecta on a plain socket does no handshake.
        if (!caso.clienteTls && caso.servidorTls) {
            EXPECT_NE(c.cliente.error, 0) << "the plain branch sees an error";
        }
    }
}

// A relay in the middle flips or injects bytes after the handshake: over TLS
// the receiver gets an error instead of the bytes; a plain link takes them.
TEST(Tls, BytesAlteradosEnElCaminoTerminanLaConexion) {
    struct Caso {
        const char* nombre;
        bool tls;
        std::string inyecta;  // empty: flip a byte
        std::optional<std::string> recibe;  // the line the server reads, none: an error
    };
    const Caso casos[] = {
        {"TLS, un byte invertido", true, "", std::nullopt},
        {"TLS, una orden inyectada", true, "MAX\r\n", std::nullopt},
        {"sin TLS, una orden inyectada", false, "MAX\r\n", "MAX"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        ServidorTcp escucha;
        escucha.escucha("127.0.0.1", "0");
        // The relay forwards to the server's port, so the client connects to relevo.puerto() while
        // the server still accepts on escucha.
        ProxyCorte relevo(escucha.puerto());
        SocketTcp cliente;
        if (caso.tls) cliente.usaTls(ContextoTls::cliente(), certificadoPrueba().huella);
        // conecta runs asynchronously because with TLS it waits for a handshake that the server
        // only starts in abreTls below.
        auto conectado = std::async(std::launch::async, [&] { return cliente.conecta("127.0.0.1", relevo.puerto(), 10s); });
        auto servidor = escucha.acepta(10s);
        ASSERT_TRUE(servidor);
        if (caso.tls) servidor->usaTls(contextoServidorPrueba());
        ASSERT_TRUE(servidor->abreTls(10s));
        ASSERT_TRUE(conectado.get());
        cliente.envia("UNO\r\n");
        // One line passes unaltered first, proving that the relay forwards and that the handshake
        // finished before anything is tampered with.
        ASSERT_EQ(servidor->leeLinea(10s), "UNO");

        // The target is ten bytes past what has already gone to the server, so the change lands
        // inside the next line sent and not in the handshake or the first line.
        relevo.alteraEn(ProxyCorte::Sentido::AlServidor, relevo.pasados(ProxyCorte::Sentido::AlServidor) + 10,
                        caso.inyecta);
        cliente.envia("DOS TRES CUATRO CINCO SEIS\r\n");
        // Errors are switched off only now, so the earlier reads still throw on any failure and
        // only the altered read reports through ultimoError.
        servidor->lanzaErrores(false);
        const std::string linea = servidor->leeLinea(10s);
        EXPECT_TRUE(relevo.altero());
        if (caso.recibe) {
            EXPECT_EQ(linea, *caso.recibe);
        } else {
            EXPECT_EQ(linea, "");
            EXPECT_EQ(servidor->ultimoError(), kErrorTls) << servidor->descripcionError();
            EXPECT_NE(servidor->descripcionError().find("alterados"), std::string::npos);
            // A later read must stay empty: after the integrity error the stream does not resume.
            EXPECT_EQ(servidor->leeLinea(1s), "") << "nothing more is read after the error";
        }
    }
}

TEST(Tls, EsperaDatosSoloConDatosDescifrables) {
    ParConexion par(true);
    // esperaDatos is false before anything is sent and again once both lines are consumed, so it
    // does not report handshake bytes or an empty buffer as data.
    EXPECT_FALSE(par.servidor->esperaDatos(20ms));
    par.cliente.envia("UNO\r\nDOS\r\n");
    EXPECT_TRUE(par.servidor->esperaDatos(10s));
    EXPECT_EQ(par.servidor->leeLinea(10s), "UNO");
    EXPECT_TRUE(par.servidor->esperaDatos(0ms)) << "the second line is already decrypted";
    EXPECT_EQ(par.servidor->leeLinea(10s), "DOS");
    EXPECT_FALSE(par.servidor->esperaDatos(20ms));
}

// The returned huella must equal what huellaArchivo reads from the file and already be in
// normalizaHuella's form. The key must have mode 0600. ContextoTls::servidor throws ErrorTls for a
// key that does not match the certificate or for a missing certificate, and huellaArchivo throws
// when given the key file.
TEST(Tls, CertificadoGeneradoConClavePrivada) {
    pruebas::CarpetaTemporal carpeta;
    const auto certificado = carpeta.ruta() / "s.crt", clave = carpeta.ruta() / "s.key";
    const std::string huella = generaCertificado(certificado, clave, "Oficina");
    EXPECT_EQ(huellaArchivo(certificado), huella);
    EXPECT_EQ(normalizaHuella(huella), huella);
    struct stat st{};
    ASSERT_EQ(::stat(clave.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NO_THROW(ContextoTls::servidor(certificado, clave));
    EXPECT_THROW(ContextoTls::servidor(certificado, certificadoPrueba().clave), ErrorTls) << "key of another";
    EXPECT_THROW(ContextoTls::servidor(carpeta.ruta() / "falta.crt", clave), ErrorTls);
    EXPECT_THROW(huellaArchivo(clave), ErrorTls);
}

TEST(Tls, HuellaEscritaPorElUsuario) {
    // 64 characters become 95, that is 32 uppercase pairs joined by 31 colons, so 64 'a' give
    // "AA:AA:...". Surrounding spaces are dropped; 62 or 66 characters, a non-hex 'G' or empty
    // input give an empty string.
    const std::string canonica = normalizaHuella(std::string(64, 'a'));
    EXPECT_EQ(canonica.size(), 95u);
    EXPECT_EQ(canonica.substr(0, 6), "AA:AA:");
    const std::pair<std::string, std::string> casos[] = {
        {std::string(64, 'A'), canonica},
        {"  " + canonica + " ", canonica},
        {std::string(62, 'A'), ""},
        {std::string(66, 'A'), ""},
        {std::string(63, 'A') + "G", ""},
        {"", ""},
    };
    for (const auto& [texto, esperada] : casos) EXPECT_EQ(normalizaHuella(texto), esperada) << texto;
}
