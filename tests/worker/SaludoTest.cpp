// The opening handshake against the real server: replayed greetings, shared
// tokens, and branches proving another branch's key.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <sstream>

#include "core/Texto.h"
#include "db/Util.h"
#include "db/fb/Sentencia.h"
#include "link/Protocolo.h"
#include "link/Socket.h"
#include "link/Transport.h"
#include "servidor/ClavesSucursales.h"
#include "servidor/GuardiaSaludos.h"
#include "servidor/InstalaServidor.h"
#include "servidor/ServidorVexlor.h"
#include "support/AjustesServidorPrueba.h"
#include "support/CertificadoPrueba.h"
#include "support/Consultas.h"
#include "support/EmpresaPrueba.h"
#include "support/Enlace.h"
#include "support/ServidorPruebas.h"

using namespace vx;
using namespace std::chrono_literals;
using protocolo::Saludo;
using servidor::GuardiaSaludos;

namespace {

// Shared password the server settings carry by default; only branches without a key of their own
// may prove it, as CadaSucursalPruebaSuPropiaClave checks.
constexpr const char* kCompartida = "acceso compartido";
// Fixed starting instant for both the server's clock and the greetings the tests build, so
// time-window verdicts do not depend on when the test runs.
const std::chrono::system_clock::time_point kInicio = std::chrono::sys_days{std::chrono::year{2026} / 12 / 13} + 10h;

// Head office on loopback with the shared password, a keys file and a clock
// the test moves.
struct Oficina {
    pruebas::CarpetaTemporal carpeta;
    pruebas::BitacoraMemoria log;
    // Offset the test moves; the server's clock lambda reads it from the server's threads, hence
    // atomic. Setting it to 11 minutes makes the server see kInicio plus 11 minutes.
    std::atomic<std::chrono::system_clock::duration> avance{std::chrono::system_clock::duration::zero()};
    std::unique_ptr<servidor::ServidorVexlor> servidor;

    explicit Oficina(servidor::AjustesServidor a = pruebas::ajustesServidorPrueba("", kCompartida)) {
        // Points the keys file into the temporary folder, the same path emite opens, so keys
        // issued there are the ones the server checks.
        a.archivoClaves = carpeta.ruta() / servidor::ClavesSucursales::kNombreArchivo;
        servidor = std::make_unique<servidor::ServidorVexlor>(a, log, [this] { return kInicio + avance.load(); });
        servidor->inicia();
    }
    ~Oficina() { servidor->detiene(); }
    // Issues a key for the branch through the keys file at the server's path; the returned secret
    // is what that branch must then prove.
    Secreto emite(int sucursal) {
        return servidor::ClavesSucursales(carpeta.ruta() / servidor::ClavesSucursales::kNombreArchivo).emite(sucursal);
    }
};

// A branch end that speaks the handshake step by step.
struct Rama {
    SocketTcp socket;
    // Declared after socket because members are built in declaration order and the transport is
    // bound to the socket.
    TTransport t{socket};
    explicit Rama(const Oficina& o) {
        t.tiempos.recepcion = 30s;
        // Trusts the server by the test certificate's fingerprint.
        socket.usaTls(ContextoTls::cliente(), pruebas::certificadoPrueba().huella);
        EXPECT_TRUE(socket.conecta("127.0.0.1", std::to_string(o.servidor->puerto()), 10s));
    }
    // The server's answer to the greeting: the challenge (stored in `s`) or its refusal text.
    std::string saluda(Saludo& s) {
        // Sends the greeting's parameters, then reads one reply made of a word and a parameter
        // list.
        auto p = protocolo::parametros(s);
        t.enviaStr(protocolo::kPalabraSaludo, p);
        const std::string palabra = t.leeString();
        const auto r = t.leeListaParams();
        // Success needs both the challenge word and a challenge that parses; the challenge is then
        // stored in s for the proofs.
        if (palabra == protocolo::kPalabraReto && protocolo::leeReto(r, s)) return palabra;
        // A refusal carries its text as the first parameter; with no parameters the word itself is
        // returned.
        return r.empty() ? palabra : r.front();
    }
    std::string prueba(const std::string& prueba) {
        std::vector<std::string> p{prueba};
        t.enviaStr(protocolo::kPalabraPrueba, p);
        return t.leeMsg();
    }
    // The whole handshake; true when both proofs held.
    bool completa(Saludo& s, const Secreto& clave) {
        // Short-circuits, so no proof is sent when the greeting is refused. The server's answer
        // must equal the proof expected from the same key, so a server holding another key also
        // fails.
        return saluda(s) == protocolo::kPalabraReto &&
               prueba(protocolo::pruebaCliente(clave, s)) == protocolo::pruebaServidor(clave, s);
    }
};

}  // namespace

TEST(Saludo, UnaConversacionGrabadaNoSirveDespues) {
    Oficina oficina;
    // One legitimate conversation for branch 5 with the shared password; its greeting and proof
    // are kept as a recording to replay below.
    Saludo grabado = protocolo::nuevoSaludo(5, kInicio);
    std::string pruebaGrabada;
    {
        Rama r(oficina);
        ASSERT_EQ(r.saluda(grabado), protocolo::kPalabraReto);
        pruebaGrabada = protocolo::pruebaCliente(Secreto(kCompartida), grabado);
        ASSERT_EQ(r.prueba(pruebaGrabada), protocolo::pruebaServidor(Secreto(kCompartida), grabado));
    }
    // A HELLO announcement as the recorded session would send it, carrying the branch-name proof
    // bound to that greeting and its challenge.
    const std::vector<std::string> helloGrabado{
        "5", "", "1.0.0.0", "0", protocolo::kIdentificacionCliente, "", "",
        protocolo::pruebaNombreSucursal(Secreto(kCompartida), grabado, "Quinta")};
    struct Caso {
        const char* nombre;
        std::chrono::minutes despues;
        bool fichaNueva;
        std::string esperado;
    };
    // Three replays: the same token at once is caught as repeated; 11 minutes later it is outside
    // the time window; with a fresh token the greeting passes, but the recorded proof was made for
    // the old challenge, so the password check refuses it.
    for (const Caso& c : std::vector<Caso>{
             {"el mismo saludo en seguida", 0min, false, protocolo::kRechazoRepetido},
             {"el mismo saludo pasada la ventana", 11min, false, protocolo::kRechazoHora},
             {"la prueba grabada ante otro reto", 0min, true, protocolo::kRechazoContrasena},
         }) {
        SCOPED_TRACE(c.nombre);
        oficina.avance = c.despues;
        Saludo s = grabado;
        // Drops the recorded challenge so s holds only what the server issues on this connection.
        s.reto.clear();
        if (c.fichaNueva) s.ficha = protocolo::nuevoSaludo(5, kInicio).ficha;
        Rama r(oficina);
        const std::string respuesta = r.saluda(s);
        // With a fresh token the greeting answer is a new challenge and the refusal comes after
        // the proof; otherwise the refusal is the greeting's answer itself.
        EXPECT_EQ(c.fichaNueva ? r.prueba(pruebaGrabada) : respuesta, c.esperado);
        // The recorded announcement after it finds the connection closed.
        std::vector<std::string> hello = helloGrabado;
        r.t.enviaStr("HELLO", hello);
        // An empty read means nothing came back: a refused connection never gets to handle an
        // announcement.
        EXPECT_EQ(r.t.leeString(), "");
    }
}

TEST(Saludo, DosConexionesConLaMismaFichaSoloPasaUna) {
    Oficina oficina;
    const Saludo saludo = protocolo::nuevoSaludo(5, kInicio);
    Saludo a = saludo, b = saludo;
    Rama ra(oficina), rb(oficina);
    // Both greetings go out concurrently with the same token and race on the server's record of
    // tokens; exactly one may win, whichever order they arrive in.
    auto fa = std::async(std::launch::async, [&] { return ra.saluda(a); });
    auto fb = std::async(std::launch::async, [&] { return rb.saluda(b); });
    const std::vector<std::string> respuestas{fa.get(), fb.get()};
    EXPECT_EQ(std::count(respuestas.begin(), respuestas.end(), protocolo::kPalabraReto), 1);
    EXPECT_EQ(std::count(respuestas.begin(), respuestas.end(), protocolo::kRechazoRepetido), 1);
    EXPECT_TRUE(oficina.log.contiene("Saludo repetido de la sucursal 5"));
}

TEST(Saludo, CadaSucursalPruebaSuPropiaClave) {
    Oficina oficina;
    const Secreto norte = oficina.emite(2);
    const Secreto sur = oficina.emite(3);
    struct Caso {
        const char* nombre;
        int sucursal;
        Secreto clave;
        bool admitida;
    };
    // A branch holding its own key is admitted only with that key; the shared password serves only
    // branches without one; another branch's key serves neither kind.
    for (const Caso& c : std::vector<Caso>{
             {"su propia clave", 2, norte, true},
             {"la clave de otra sucursal", 3, norte, false},
             {"la contraseña compartida teniendo clave propia", 2, Secreto(kCompartida), false},
             {"la contraseña compartida sin clave propia", 7, Secreto(kCompartida), true},
             {"una clave ajena sin clave propia", 7, sur, false},
         }) {
        SCOPED_TRACE(c.nombre);
        Rama r(oficina);
        Saludo s = protocolo::nuevoSaludo(c.sucursal, kInicio);
        EXPECT_EQ(r.completa(s, c.clave), c.admitida);
    }
}

// Without a shared password an empty key proves nothing: only branches with
// a key of their own log in.
TEST(Saludo, SinContrasenaCompartidaSoloEntranLasClavesPropias) {
    Oficina oficina(pruebas::ajustesServidorPrueba("", ""));
    const Secreto norte = oficina.emite(2);
    {
        Rama r(oficina);
        Saludo s = protocolo::nuevoSaludo(2, kInicio);
        EXPECT_TRUE(r.completa(s, norte));
    }
    Rama r(oficina);
    Saludo s = protocolo::nuevoSaludo(7, kInicio);
    // Branch 7 has no key of its own and the shared password is empty, so an empty key is refused
    // and the reason logged.
    EXPECT_FALSE(r.completa(s, Secreto()));
    EXPECT_TRUE(oficina.log.contiene("La sucursal 7 no tiene clave de acceso propia"));
}

TEST(Saludo, ElAnuncioDebeSerDeLaSucursalQueSaludo) {
    Oficina oficina;
    const Secreto norte = oficina.emite(2);
    Rama r(oficina);
    Saludo s = protocolo::nuevoSaludo(2, kInicio);
    ASSERT_TRUE(r.completa(s, norte));
    // The announcement names branch 3 while the session was authenticated as branch 2; the name
    // proof itself is valid for this session and key, so the refusal comes from the branch number
    // alone.
    std::vector<std::string> hello{"3", "", "1.0.0.0", "0", protocolo::kIdentificacionCliente, "", "",
                                   protocolo::pruebaNombreSucursal(norte, s, "Sur")};
    r.t.enviaStr("HELLO", hello);
    EXPECT_EQ(r.t.leeString(), "ERROR");
    EXPECT_TRUE(oficina.log.contiene("La sucursal 3 se anunció con el saludo de la sucursal 2."));
}

TEST(Saludo, PruebaDelNombreAtadaALaSesion) {
    const Secreto clave("clave");
    Saludo s = protocolo::nuevoSaludo(2, kInicio);
    s.reto = protocolo::nuevoReto();
    const std::string prueba = protocolo::pruebaNombreSucursal(clave, s, "Norte");
    // The name check ignores case and surrounding spaces: a proof made for Norte accepts " norte
    // ".
    EXPECT_TRUE(protocolo::verificaNombreSucursal(prueba, clave, s, " norte "));
    EXPECT_FALSE(protocolo::verificaNombreSucursal(prueba, clave, s, "Sur"));
    EXPECT_FALSE(protocolo::verificaNombreSucursal(prueba, Secreto("otra"), s, "Norte"));
    Saludo otra = s;
    otra.reto = protocolo::nuevoReto();
    // The same key and name under a different challenge fail, so a proof cannot move to another
    // session.
    EXPECT_FALSE(protocolo::verificaNombreSucursal(prueba, clave, otra, "Norte"));
    // The proof does not carry the name in clear.
    EXPECT_EQ(prueba.find("Norte"), std::string::npos);
}

TEST(Saludo, LeeSaludoRechazaLoQueNoEsNuestro) {
    const Saludo bueno = protocolo::nuevoSaludo(2, kInicio);
    // Builds the good parameter list with one field replaced, so each case breaks exactly one
    // thing.
    auto con = [&](std::size_t i, std::string v) {
        auto p = protocolo::parametros(bueno);
        p[i] = std::move(v);
        return p;
    };
    Saludo s;
    EXPECT_TRUE(protocolo::leeSaludo(protocolo::parametros(bueno), s));
    EXPECT_EQ(s.fecha, "20261213100000");
    // Refused inputs: an empty list, field 0 altered, a negative or ten-digit field 1, a date
    // field with month 13, one digit short or hour 25, and field 3 with characters the parser
    // rejects, whether short or 32 long.
    for (const auto& p : std::vector<std::vector<std::string>>{
             {},
             con(0, "1"),
             con(1, "-2"),
             con(1, "1234567890"),
             con(2, "20261332100000"),
             con(2, "2026121310000"),
             con(2, "20261213250000"),
             con(3, "XYZ"),
             con(3, std::string(32, 'G')),
         })
        EXPECT_FALSE(protocolo::leeSaludo(p, s)) << ::testing::PrintToString(p);
}

TEST(GuardiaSaludos, VentanaFichasYMemoriaAcotada) {
    auto ahora = kInicio;
    // A window of 5 minutes either side of the clock, memory for at most 2 tokens, and a clock the
    // test moves.
    GuardiaSaludos g(5min, 2, [&] { return ahora; });
    auto saludo = [](std::chrono::system_clock::time_point t) { return protocolo::nuevoSaludo(1, t); };
    using V = GuardiaSaludos::Veredicto;

    // Six minutes off on either side is outside; exactly 5 minutes back is still admitted, so the
    // edge is inclusive.
    EXPECT_EQ(g.admite(saludo(kInicio - 6min)), V::FueraDeHora);
    EXPECT_EQ(g.admite(saludo(kInicio + 6min)), V::FueraDeHora);
    const Saludo a = saludo(kInicio - 5min);
    EXPECT_EQ(g.admite(a), V::Admitido);
    EXPECT_EQ(g.admite(a), V::Repetido);
    const Saludo b = saludo(kInicio + 4min);
    EXPECT_EQ(g.admite(b), V::Admitido);
    // A third distinct token while two are held is refused as saturated rather than pushing one
    // out.
    EXPECT_EQ(g.admite(saludo(kInicio)), V::Saturado);
    g.libera(b.ficha);  // its handshake failed: the token may come again
    EXPECT_EQ(g.admite(b), V::Admitido);

    ahora += 9min;  // b is still within its window and still remembered
    // b was stamped at kInicio+4min and the clock stands at kInicio+9min, exactly 5 minutes later.
    EXPECT_EQ(g.admite(b), V::Repetido);
    ahora += 2min;  // every token held is past its window now and forgotten
    // At kInicio+11min, a is 16 minutes old and b 7, both past the window, so both slots free up
    // and two new tokens fit.
    EXPECT_EQ(g.admite(saludo(ahora)), V::Admitido);
    EXPECT_EQ(g.admite(saludo(ahora)), V::Admitido);
}

namespace {

// A database user the test creates through the server's install, dropped at the end.
struct UsuarioCreado {
    fb::Database& administrador;
    std::string nombre = "VX_SRV_" + protocolo::nuevoReto().substr(0, 8);
    ~UsuarioCreado() {
        try {
            // Drops the user by its upper-cased name, quoted as an identifier; errors are
            // swallowed because an exception leaving a destructor ends the program.
            administrador.ejecutaDirecto("DROP USER " + citaIdentificador(mayusculas(nombre)));
        } catch (const std::exception&) {
        }
    }
};

int conexionesDe(pruebas::EmpresaPrueba& e, const std::string& usuario) {
    fb::Transaction t(e.db(), pruebas::kEscritura);
    fb::Statement q(t);
    // Counts attachments open as the given user in Firebird's monitoring table.
    q.setSQL("select count(*) from mon$attachments where mon$user = :u");
    q.param("u").setString(usuario);
    q.exec();
    return q.field(0u).asInt();
}

}  // namespace

TEST(UsuarioServidor, ElServidorTrabajaConSuPropioUsuario) {
    pruebas::CarpetaTemporal carpeta;
    pruebas::EmpresaPrueba oficina{pruebas::NivelEmpresa::Estructura, 0};
    // Branch 2 must exist as Norte for the HELLO below, which names it, to be accepted.
    pruebas::ejecuta(oficina.db(), "insert into orb_sync_sucursales (sucursal_id, nombre, estatus) values (2, 'Norte', 'A')");
    UsuarioCreado usuario{oficina.db()};
    const auto archivo = carpeta.ruta() / servidor::AjustesServidor::kNombreArchivo;
    auto ajustes = pruebas::ajustesServidorPrueba(oficina.ruta(), kCompartida);
    ajustes.usuarioBase = mayusculas(usuario.nombre);
    // With the database password empty, the install has to produce one; the settings read back
    // afterwards must hold it.
    ajustes.passwordBase = Secreto();
    ajustes.escribe(archivo);

    pruebas::BitacoraMemoria log;
    ASSERT_EQ(servidor::instalaServidor(ajustes, archivo, pruebas::ServidorPruebas::actual().usuario, log), 0);
    EXPECT_TRUE(log.contiene("Se creó el usuario del servidor " + ajustes.usuarioBase));
    const auto guardados = servidor::AjustesServidor::lee(archivo);
    ASSERT_FALSE(guardados.passwordBase.vacio());
    EXPECT_EQ(guardados.usuarioBase, ajustes.usuarioBase);

    {  // a branch's session works head office's database as that user
        Oficina o(guardados);
        Rama r(o);
        Saludo s = protocolo::nuevoSaludo(2, kInicio);
        ASSERT_TRUE(r.completa(s, Secreto(kCompartida)));
        std::vector<std::string> hello{"2", "", "1.0.0.0", "0", protocolo::kIdentificacionCliente, "", "",
                                       protocolo::pruebaNombreSucursal(Secreto(kCompartida), s, "Norte")};
        r.t.enviaStr("HELLO", hello);
        // On failure the last server log line is printed to explain the refusal.
        EXPECT_EQ(r.t.leeString(), "ESTATUS") << o.log.lineas().back();
        r.t.leeListaParams();
        // The session's own connection and the one holding its branch's session lock.
        EXPECT_EQ(conexionesDe(oficina, guardados.usuarioBase), 2);
    }

    // Installing again without the password in the file never resets the existing user's.
    auto sinPassword = guardados;
    sinPassword.passwordBase = Secreto();
    pruebas::BitacoraMemoria otra;
    // A second install returns 1; connecting afterwards with the saved password proves the
    // existing user's password was kept.
    EXPECT_EQ(servidor::instalaServidor(sinPassword, archivo, pruebas::ServidorPruebas::actual().usuario, otra), 1);
    EXPECT_TRUE(otra.contiene("ya existe en el servidor de Firebird"));
    fb::Database propia;
    propia.fileName = oficina.ruta();
    propia.fijaParametros({"lc_ctype=ISO8859_1", "user_name=" + guardados.usuarioBase,
                           "password=" + guardados.passwordBase.valor(), "sql_role_name=USUARIO_MICROSIP"});
    EXPECT_NO_THROW(propia.connect());
}

TEST(UsuarioServidor, AltaDeSucursalMuestraSuClaveUnaSolaVez) {
    pruebas::CarpetaTemporal carpeta;
    pruebas::EmpresaPrueba oficina{pruebas::NivelEmpresa::Estructura, 0};
    pruebas::estampaOficina(oficina.db());
    auto ajustes = pruebas::ajustesServidorPrueba(oficina.ruta(), kCompartida);
    ajustes.archivoClaves = carpeta.ruta() / servidor::ClavesSucursales::kNombreArchivo;
    const servidor::ClavesSucursales claves(ajustes.archivoClaves);

    auto alta = [&](pruebas::BitacoraMemoria& log) {
        std::ostringstream salida;
        EXPECT_EQ(servidor::altaSucursal(ajustes, 2, "Norte", log, salida), 0);
        const std::string texto = salida.str();
        const auto fin = texto.find_last_not_of('\n');
        // Keeps the last non-empty line of the output. For "a\nKEY\n", fin is 4 and the preceding
        // newline is at 1, giving substr(2, 3), that is KEY; with no newline, rfind gives npos, +1
        // wraps to 0 and the length to fin+1.
        return texto.substr(texto.rfind('\n', fin) + 1, fin - texto.rfind('\n', fin));
    };
    pruebas::BitacoraMemoria log;
    const std::string primera = alta(log);
    // The key appears once on the output: 32 characters, equal to what the keys file holds, and
    // absent from every log line.
    EXPECT_EQ(primera.size(), 32u);
    EXPECT_EQ(claves.clave(2).valor(), primera);
    for (const auto& l : log.lineas()) EXPECT_EQ(l.find(primera), std::string::npos) << l;
    EXPECT_EQ(pruebas::filas(oficina.db(), "select nombre from orb_sync_sucursales where sucursal_id = 2"), "Norte");

    const std::string segunda = alta(log);  // issuing again replaces the key
    EXPECT_NE(segunda, primera);
    EXPECT_EQ(claves.clave(2).valor(), segunda);
    // Issuing again touched only branch 2.
    EXPECT_TRUE(claves.clave(3).vacio());
}
