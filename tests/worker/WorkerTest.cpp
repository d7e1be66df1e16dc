/*
 * Exercises the replication worker client, TClienteWorker, on loopback against scripted peers
 * (PeerGuionado) and against a real ServidorVexlor that has a head-office and a branch database
 * behind it. Each test builds a worker and starts it with inicia(). It then waits for the end
 * callback's first message through Finales, and only then polls terminado() through esperaFin. The
 * tests set the company path and the replication user with fijaRutaEmpresa and fijaUsuarioReplica,
 * and clear them again at the end, because later tests read the same settings.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "core/EncdDecd_Vexlor.h"
#include "db/ConfigCliente.h"
#include "db/ContrasenaServidor.h"
#include "db/Proceso.h"
#include "db/Util.h"
#include "db/fb/Sentencia.h"
#include "link/CodigosSocket.h"
#include "link/Protocolo.h"
#include "link/Transport.h"
#include "servidor/ServidorVexlor.h"
#include "db/ArchivoAjustes.h"
#include "servidor/ClavesSucursales.h"
#include "support/AjustesServidorPrueba.h"
#include "support/CarpetaDatosPrueba.h"
#include "support/Consultas.h"
#include "support/EmpresaPrueba.h"
#include "support/Enlace.h"
#include "worker/PeerGuionado.h"
#include "worker/ClienteWorker.h"

using namespace vx;
using namespace std::chrono_literals;
using vx::pruebas::BitacoraMemoria;
using vx::pruebas::EmpresaPrueba;
using vx::pruebas::PeerGuionado;
using vx::pruebas::contestaSaludo;
using vx::pruebas::tiemposCortos;

namespace {

using pruebas::ejecuta;
using pruebas::kEscritura;

// Inserts one settings row under a top-level parent named padre; the coalesce falls back to parent
// id 0 when no top-level row has that name. The new row is committed in its own write transaction.
void ajuste(fb::Database& db, const std::string& padre, const std::string& nombre, const std::string& valor) {
    fb::Transaction t(db, kEscritura);
    fb::Statement q(t);
    q.setSQL("insert into orb_registro (nombre, tipo, padre_id, valor) values (:n, :t, "
             "coalesce((select registro_id from orb_registro where nombre = :p and padre_id = 0), 0), :v)");
    q.param("n").setString(nombre);
    // An empty value makes the row a folder ("F"), except for "Sucursal", which is always a value
    // ("V"). For example, ("", "Vexlor", "") gives F and ("", "Sucursal", "2") gives V.
    q.param("t").setString(valor.empty() && nombre != "Sucursal" ? "F" : "V");
    q.param("p").setString(padre);
    q.param("v").setString(valor);
    q.exec();
    t.commit();
}

// The end callback's messages, waited for from the test thread.
struct Finales {
    // Guards fines; cv wakes espera whenever the callback appends a message.
    std::mutex m;
    std::condition_variable cv;
    std::vector<FinConexion> fines;
    // The lambda captures this, so the Finales must outlive the worker. Each test declares it
    // before the worker, so the worker is destroyed first.
    TPFIN callback() {
        return [this](TablaMemoria*, const FinConexion& f) {
            std::lock_guard l(m);
            fines.push_back(f);
            cv.notify_all();
        };
    }
    // Returns the first message received, not the latest one. If none arrives within 60 s it
    // returns "<sin final>", so the test's comparison fails instead of hanging.
    std::string espera() {
        std::unique_lock l(m);
        cv.wait_for(l, 60s, [&] { return !fines.empty(); });
        return fines.empty() ? "<sin final>" : fines.front().MsgFin;
    }
};

void esperaFin(TClienteWorker& w) {
    // Polls at most 6000 × 10 ms = 60 s. The ASSERT only leaves esperaFin, not the calling test.
    for (int i = 0; i < 6000 && !w.terminado(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(w.terminado());
}

// One connection of a worker to `puerto`, to its end; its final message.
std::string conexionCompleta(const std::string& puerto, BitacoraMemoria& log) {
    Finales f;
    TClienteWorker w("", "127.0.0.1", puerto, 'N', f.callback(), nullptr, &log, tiemposCortos());
    w.inicia();
    // The final message is awaited first, and only then is the worker given time to report
    // terminado().
    const std::string final = f.espera();
    esperaFin(w);
    return final;
}

// A branch database and a head-office database with that branch registered,
// and the server program listening on loopback.
// Branch 2 "Norte" with its settings and the password it presents.
void preparaSucursal(EmpresaPrueba& sucursal, const std::string& acceso) {
    ejecuta(sucursal.db(), "insert into orb_sync_sucursales (sucursal_id, nombre, estatus) values (2, 'Norte', 'A')");
    ajuste(sucursal.db(), "", "Sucursal", "2");
    ajuste(sucursal.db(), "", "Vexlor", "");
    // The order matters: "Vexlor" was inserted just above, so the Config_Cliente subselect finds
    // it. Config_Cliente is inserted in this same transaction before Vexlor_password looks it up.
    fb::Transaction t(sucursal.db(), kEscritura);
    fb::Statement q(t);
    q.setSQL("insert into orb_registro (nombre, tipo, padre_id) values ('Config_Cliente', 'F',"
             " (select registro_id from orb_registro where nombre = 'Vexlor' and padre_id = 0))");
    q.exec();
    q.setSQL("insert into orb_registro (nombre, tipo, padre_id, valor) values ('Vexlor_password', 'V',"
             " (select registro_id from orb_registro where nombre = 'Config_Cliente'), :v)");
    // The password is stored ciphered with CifraContrasena, not as plain text.
    q.param("v").setString(CifraContrasena(Secreto(acceso)));
    q.exec();
    t.commit();
}

// The worker opens the branch database as the replication user; here the
// administrator stands in for it.
void usaSucursal(EmpresaPrueba& sucursal) {
    // The administrator credentials of the test server become the replication user, and the branch
    // path becomes the company path the worker opens.
    const auto& s = pruebas::ServidorPruebas::actual();
    fijaRutaEmpresa(sucursal.ruta());
    fijaUsuarioReplica({s.usuario, Secreto(s.password)});
}

// Members are built in declaration order, so both databases and the data folder exist before the
// constructor starts the server. The destructor stops the server before any member is destroyed.
struct Red {
    pruebas::EnlacePrueba enlace;
    pruebas::CarpetaDatosPrueba datos;
    EmpresaPrueba oficina{pruebas::NivelEmpresa::Estructura, 0};
    EmpresaPrueba sucursal{pruebas::NivelEmpresa::Estructura, 1};
    BitacoraMemoria logServidor;
    std::unique_ptr<servidor::ServidorVexlor> servidor;

    // The branch always stores "acceso secreto" and always calls itself branch 2 "Norte".
    // accesoServidor sets what the server expects, so another value gives a password mismatch.
    // sucursalEnOficina sets which branch id the head office knows, so another value gives an
    // unknown branch.
    explicit Red(const std::string& accesoServidor = "acceso secreto", int sucursalEnOficina = 2) {
        ejecuta(oficina.db(), "insert into orb_sync_sucursales (sucursal_id, nombre, estatus) values (" +
                                  std::to_string(sucursalEnOficina) + ", 'Norte', 'A')");
        preparaSucursal(sucursal, "acceso secreto");

        auto a = pruebas::ajustesServidorPrueba(oficina.ruta(), accesoServidor);
        // The server offers TCP confirmation, which is what "ConfirmarTCP:S" in
        // EstatusDelServidorPorVersion relies on.
        a.opciones = {"ConfirmarTCP:S", "UsarAlm:N"};
        // The per-branch key file lives in the test data folder; ClavesSucursales issues keys into
        // the same path.
        a.archivoClaves = claves();
        servidor = std::make_unique<servidor::ServidorVexlor>(a, logServidor);
        servidor->inicia();

        usaSucursal(sucursal);
    }
    // Clears the process-wide replication user and company path so that the next test starts
    // without them.
    ~Red() {
        servidor->detiene();
        fijaUsuarioReplica({});
        fijaRutaEmpresa({});
    }
    std::string puerto() const { return std::to_string(servidor->puerto()); }
    std::filesystem::path claves() const { return datos.ruta() / servidor::ClavesSucursales::kNombreArchivo; }
};

// The branch's password as the settings tree holds it.
std::string contrasenaEnBase(EmpresaPrueba& sucursal) {
    // The tests expect "" here once the password has been moved out of the database.
    const auto v = pruebas::filas(sucursal.db(), "select valor from orb_registro where nombre = 'Vexlor_password'");
    return v;
}

}  // namespace

TEST(Worker, SinDireccionNoConecta) {
    BitacoraMemoria log;
    Finales f;
    // With an empty address the worker ends with the configuration message and never logs
    // "Conectando a:".
    TClienteWorker w("", "", "4445", 'N', f.callback(), nullptr, &log, tiemposCortos());
    w.inicia();
    EXPECT_EQ(f.espera(), "Configure la dirección y puerto del servidor.");
    esperaFin(w);
    EXPECT_TRUE(log.contiene("<> Configure la dirección y puerto del servidor."));
    EXPECT_FALSE(log.contiene("Conectando a:"));
}

TEST(Worker, ConexionRechazadaDaElTextoDelCodigo) {
    int libre = 0;
    {
        // Binding port "0" lets the system choose a free port. The listener closes at the end of
        // this block, so connecting to that port is refused.
        ServidorTcp tmp;
        tmp.escucha("127.0.0.1", "0");
        libre = tmp.puerto();
    }
    BitacoraMemoria log;
    Finales f;
    TClienteWorker w("", "127.0.0.1", std::to_string(libre), 'N', f.callback(), nullptr, &log, tiemposCortos());
    w.inicia();
    EXPECT_EQ(f.espera(), TextoErrorSocket(kWsaConnRefused));
    esperaFin(w);
    EXPECT_TRUE(log.contiene("  [10061]: No fue posible conectarse a Vexlor"));
    EXPECT_TRUE(log.contiene("<i>Desconectado"));
}

TEST(Worker, SaludoConRespuestaEquivocadaTerminaConElTextoDelServidor) {
    // The peer reads the greeting and its parameters and answers with a message. The last read
    // keeps the link open until the worker closes it.
    PeerGuionado peer([](TTransport& t) {
        t.leeString();
        t.leeParams();
        t.enviaMsg("No eres bienvenido", false);
        t.leeString();
    });
    BitacoraMemoria log;
    Finales f;
    TClienteWorker w("", "127.0.0.1", peer.puerto(), 'N', f.callback(), nullptr, &log, tiemposCortos());
    w.inicia();
    EXPECT_EQ(f.espera(), "No eres bienvenido");
    esperaFin(w);
}

// A fake server's answer to the greeting costs the branch a few kilobytes at
// most: what is bigger takes the connection down with a log line.
TEST(Worker, UnaRespuestaEnormeAlSaludoSeRechaza) {
    struct Caso {
        const char* nombre;
        std::string bytes;
    };
    // The cases are 22000 line feeds in one parameter block, a declared length of 999999999, and
    // 300 line feeds.
    const Caso casos[] = {
        {"a block of line feeds", pruebas::bloqueParametros("MSG", std::string(22000, '\n'))},
        {"a huge length", "MSG\r\n999999999\r\n"},
        {"a few hundred lines", pruebas::bloqueParametros("MSG", std::string(300, '\n'))},
    };
    for (const Caso& c : casos) {
        PeerGuionado peer([&c](TTransport& t) {
            t.leeString();
            t.leeParams();
            t.socket().envia(c.bytes);
            t.leeString();
        });
        BitacoraMemoria log;
        conexionCompleta(peer.puerto(), log);
        // Either the limit message or a "PrmE Lv=" line counts as a rejection.
        EXPECT_TRUE(log.contiene("excedió un límite") || log.contiene("PrmE Lv=")) << c.nombre;
        EXPECT_FALSE(log.contiene("Sucursal:")) << c.nombre << ": the branch never announced itself";
    }
}

TEST(Worker, ContrasenaDeAccesoEquivocadaSeRechazaEnAmbosLados) {
    // The server expects "otra contraseña" while the branch presents "acceso secreto".
    Red red("otra contraseña");
    BitacoraMemoria log;
    Finales f;
    TClienteWorker w("", "127.0.0.1", red.puerto(), 'N', f.callback(), nullptr, &log, tiemposCortos());
    w.inicia();
    EXPECT_EQ(f.espera(), protocolo::kRechazoContrasena);
    esperaFin(w);
    EXPECT_TRUE(red.logServidor.contiene("no presentó la contraseña de acceso correcta"));
}

TEST(Worker, SucursalDesconocidaLaRechazaElServidor) {
    Red red("acceso secreto", 7);  // head office knows branch 7, not 2
    BitacoraMemoria log;
    Finales f;
    TClienteWorker w("", "127.0.0.1", red.puerto(), 'N', f.callback(), nullptr, &log, tiemposCortos());
    w.inicia();
    f.espera();
    esperaFin(w);
    EXPECT_TRUE(red.logServidor.contiene("La sucursal 2 no está registrada en el servidor."));
    // The server's own text reaches the branch's log after the error prefix.
    EXPECT_TRUE(log.contiene("<> Ocurrió un error en el servidor:"));
    EXPECT_TRUE(log.contiene("La sucursal 2 no está registrada en el servidor."));
}

// Connects once and waits for the end; the worker's final message.
std::string conectaUnaVez(Red& red, BitacoraMemoria& log) {
    Finales f;
    TiemposWorker t = tiemposCortos();
    t.pasesMaximos = 0;  // one pass, then "-Continua-"
    // An interval of 0 starts the single pass without waiting.
    t.intervalo = [] { return 0; };
    TClienteWorker w("", "127.0.0.1", red.puerto(), 'N', f.callback(), nullptr, &log, t);
    w.inicia();
    const std::string fin = f.espera();
    esperaFin(w);
    return fin;
}

TEST(Worker, LaContrasenaDeLaBaseSeMueveAlArchivoDeAjustes) {
    Red red;
    // Precondition: the password is in the database before the first connection.
    ASSERT_NE(contrasenaEnBase(red.sucursal), "");
    BitacoraMemoria log;
    EXPECT_EQ(conectaUnaVez(red, log), "-Continua-");
    EXPECT_TRUE(log.contiene("La contraseña de acceso al servidor se movió de la base de datos a"));
    EXPECT_EQ(contrasenaEnBase(red.sucursal), "");
    ArchivoAjustes ini;
    ASSERT_TRUE(ini.lee());
    EXPECT_EQ(ini.claveAcceso().valor(), "acceso secreto");
    // The settings file must be readable and writable by its owner only, with no other permission
    // bits set.
    EXPECT_EQ(std::filesystem::status(ini.ruta()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // The second connection takes the password from the file, so nothing is moved again.
    BitacoraMemoria otraVez;  // from the file from now on
    EXPECT_EQ(conectaUnaVez(red, otraVez), "-Continua-");
    EXPECT_FALSE(otraVez.contiene("se movió"));
}

TEST(Worker, LaSucursalSeConectaConSuClavePropia) {
    Red red;
    // Issues branch 2's own key into the server's key file; the branch presents it from its
    // settings file instead of the shared password.
    const Secreto clave = servidor::ClavesSucursales(red.claves()).emite(2);
    ArchivoAjustes ini;
    ini.fijaClaveAcceso(clave);
    ini.escribe();
    BitacoraMemoria log;
    EXPECT_EQ(conectaUnaVez(red, log), "-Continua-");
    EXPECT_TRUE(red.logServidor.contiene("Sucursal anunciada"));
    EXPECT_EQ(contrasenaEnBase(red.sucursal), "");  // the old shared copy is gone from the database too

    // Issuing again replaces the key in the file, so the key the branch still holds is refused
    // with the password rejection.
    servidor::ClavesSucursales(red.claves()).emite(2);  // a new key: the old one no longer opens
    BitacoraMemoria rechazada;
    EXPECT_EQ(conectaUnaVez(red, rechazada), protocolo::kRechazoContrasena);
}

// A registered branch whose name does not match is told what is wrong, and
// neither name travels to it.
TEST(Worker, SucursalConOtroNombreSabeQueElNombreNoCoincide) {
    Red red;
    // Branch 2 stays registered at the head office but with the name 'Sur' instead of 'Norte'.
    ejecuta(red.oficina.db(), "update orb_sync_sucursales set nombre = 'Sur' where sucursal_id = 2");
    BitacoraMemoria log;
    conectaUnaVez(red, log);
    EXPECT_TRUE(log.contiene("La sucursal 2 está registrada en el servidor con otro nombre"));
    // The mismatched name never reaches the branch's log.
    EXPECT_FALSE(log.contiene("Sur"));
    EXPECT_FALSE(log.contiene("no está registrada"));
}

TEST(Worker, PasadasPingYContinua) {
    Red red;
    BitacoraMemoria log;
    Finales f;
    TiemposWorker t = tiemposCortos();
    // With the default pass limit from tiemposCortos, the worker keeps running passes until it
    // ends with "-Continua-".
    t.intervalo = [] { return 0; };  // a pass whenever none runs
    TClienteWorker w("", "127.0.0.1", red.puerto(), 'N', f.callback(), nullptr, &log, t);
    w.inicia();
    EXPECT_EQ(f.espera(), "-Continua-");
    esperaFin(w);
    EXPECT_TRUE(log.contiene("Sucursal: Norte"));
    EXPECT_TRUE(log.contiene("Replicando <f>"));
    EXPECT_TRUE(log.contiene("Listo."));
    int pasadas = 0;
    // rfind with position 0 is true only for lines that start with "Replicando <f>", so each pass
    // is counted once.
    for (const auto& l : log.lineas()) pasadas += l.rfind("Replicando <f>", 0) == 0;
    EXPECT_EQ(pasadas, 11);
    EXPECT_TRUE(red.logServidor.contiene("Sucursal anunciada"));
    EXPECT_TRUE(red.logServidor.contiene("Fin de la pasada"));
}

TEST(Worker, PingTrasRondasSilenciosasYPrimeraPasadaEnSeguida) {
    std::promise<std::vector<std::string>> lineas;
    PeerGuionado peer([&](TTransport& t) {
        // The password is empty and the database path below points at port 1, so the worker has no
        // usable database.
        contestaSaludo(t, "");  // no usable database: no password, no announcement
        std::vector<std::string> vistas;
        for (int i = 0; i < 3; ++i) vistas.push_back(t.leeString());
        lineas.set_value(vistas);
    });
    fijaRutaEmpresa("127.0.0.1/1:/no/existe.fdb");
    BitacoraMemoria log;
    Finales f;
    TiemposWorker t = tiemposCortos();
    // With rondasPing at 3, the peer expects one "LISTATB" at once and then a "PING" on each of
    // the next two reads.
    t.rondasPing = 3;
    TClienteWorker w("", "127.0.0.1", peer.puerto(), 'N', f.callback(), nullptr, &log, t);
    w.inicia();
    auto futuro = lineas.get_future();
    // The promise is fulfilled from the peer's thread; waiting at most 60 s keeps a silent worker
    // from hanging the test.
    ASSERT_EQ(futuro.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(futuro.get(), (std::vector<std::string>{"LISTATB", "PING", "PING"}));
    w.Termina();
    esperaFin(w);
    fijaRutaEmpresa({});
}

TEST(Worker, EstatusDelServidorPorVersion) {
    // The reply promises confirmation only when the server offered it (and
    // this side has turned it on, with or without a database).
    struct Caso {
        const char* version;
        bool aceptado;
        const char* opcion = "ConfirmarTCP:S";
        const char* respuesta = "ConfirmarTCP:S";
    };
    for (const Caso& c : {Caso{"4.12.1.3", true}, Caso{"4.12.1.2", false}, Caso{"4.9", false}, Caso{"5.0", true},
                          Caso{"5.0", true, "ConfirmarTCP:N", "ConfirmarTCP:N"},
                          Caso{"4.12.1.3", true, "UsarAlm:S", "ConfirmarTCP:N"}}) {
        std::promise<std::string> respuesta;
        PeerGuionado peer([&](TTransport& t) {
            contestaSaludo(t, "");
            std::vector<std::string> p{"N", c.version, c.opcion};
            t.enviaStr("ESTATUS", p);
            std::string linea = t.leeString();
            while (linea == "LISTATB" || linea == "PING") linea = t.leeString();
            // Records the first parameter of an ESTATUS reply. Any other word is recorded as it
            // is, so the expectation shows what arrived instead.
            respuesta.set_value(linea == "ESTATUS" ? t.leeListaParams().at(0) : linea);
        });
        fijaRutaEmpresa("127.0.0.1/1:/no/existe.fdb");
        BitacoraMemoria log;
        Finales f;
        TClienteWorker w("", "127.0.0.1", peer.puerto(), 'N', f.callback(), nullptr, &log, tiemposCortos());
        w.inicia();
        auto futuro = respuesta.get_future();
        ASSERT_EQ(futuro.wait_for(60s), std::future_status::ready);
        const std::string r = futuro.get();
        if (c.aceptado) {
            EXPECT_EQ(r, c.respuesta) << c.version << " " << c.opcion;
        } else {
            // A rejected version must not be answered with any confirmation setting.
            EXPECT_NE(r.rfind("ConfirmarTCP:", 0), 0u) << c.version;
            EXPECT_TRUE(log.contiene("  La versión del Servidor Vexlor debe ser al menos 4.12.1.3")) << c.version;
        }
        w.Termina();
        esperaFin(w);
        fijaRutaEmpresa({});
    }
}

TEST(Worker, PalabraDesconocidaTerminaLaConexion) {
    PeerGuionado peer([](TTransport& t) {
        contestaSaludo(t, "");
        // The worker does not know this word. The peer then reads until the link drops or an empty
        // line arrives.
        t.enviaStr("NOEXISTE");
        while (t.fConectado && !t.leeString().empty()) {
        }
    });
    fijaRutaEmpresa("127.0.0.1/1:/no/existe.fdb");
    BitacoraMemoria log;
    Finales f;
    TClienteWorker w("", "127.0.0.1", peer.puerto(), 'N', f.callback(), nullptr, &log, tiemposCortos());
    w.inicia();
    f.espera();
    esperaFin(w);
    EXPECT_TRUE(log.contiene("<i>Desconectado"));
    fijaRutaEmpresa({});
}

TEST(Worker, TerminaDesdeOtroHiloDespiertaUnaLecturaBloqueada) {
    PeerGuionado peer([](TTransport& t) {
        t.leeString();  // reads the greeting and never answers
        t.leeString();
    });
    BitacoraMemoria log;
    Finales f;
    TiemposWorker t = tiemposCortos();
    // A receive timeout of one hour means only Termina can end the blocked read within the 60 s
    // that esperaFin allows.
    t.recepcion = std::chrono::hours(1);
    TClienteWorker w("", "127.0.0.1", peer.puerto(), 'N', f.callback(), nullptr, &log, t);
    w.inicia();
    // Waits up to 30 s for the connection to be logged, then 100 ms more so the worker is inside
    // its read when Termina is called.
    for (int i = 0; i < 3000 && !log.contiene("Conectado "); ++i) std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(100ms);
    w.Termina();
    esperaFin(w);  // an hour-long read would hold it for an hour
    // Takes the lock because the callback may still append from the worker's thread. Between one
    // and three end messages are accepted.
    std::lock_guard l(f.m);
    EXPECT_GE(f.fines.size(), 1u);
    EXPECT_LE(f.fines.size(), 3u);
}

// The receive phase applies a catalogue table with the engine and reports
// its mark; the server's "ARTICULO" is answered with the article and its
// dependent tables.
TEST(Worker, RecibeCatalogoYContestaArticulo) {
    pruebas::CarpetaDatosPrueba datos;
    EmpresaPrueba sucursal{pruebas::NivelEmpresa::Estructura, 1};
    preparaSucursal(sucursal, "acceso");
    // One catalogue group and the ARTICULOS table, which both sends and receives, make up the
    // branch's replication list.
    ejecuta(sucursal.db(), "insert into orb_sync_grupos (nombre, tipo, orden) values ('Catálogos', 'C', 1)");
    ejecuta(sucursal.db(), "insert into orb_sync_tablas (id, nombre, grupo, orden, tipo, envia, recibe) "
                           "values (1, 'ARTICULOS', 'Catálogos', 1, 'C', 'S', 'S')");
    usaSucursal(sucursal);
    std::promise<std::vector<std::string>> maximo;
    std::promise<std::vector<std::string>> articulo;
    PeerGuionado peer([&](TTransport& t) {
        // Each wait ends on its word, or on an empty line when the link
        // drops; the parameters of the words passed by are read past.
        auto hasta = [&t](const std::string& palabra) {
            // An empty line ends the wait, so a dropped link returns "" instead of looping
            // forever.
            for (std::string l = t.leeString();; l = t.leeString()) {
                if (l.empty() || l == palabra) return l;
                // These words carry a parameter list. It is consumed so that the next read lands
                // on a word.
                if (l == "HELLO" || l == "MAX" || l == "ERROR" || l == "MSG" || l == "ESTATUS") t.leeListaParams();
            }
        };
        contestaSaludo(t, "acceso");
        hasta("LISTATB");
        // A one-row list announces table 1, ARTICULOS, with COMPLETA and MARCA at "0" and
        // permission "S".
        TablaMemoria lista("LISTA");
        for (const char* c : {"ID", "NOMBRE", "COMPLETA", "MARCA", "PERMISO"}) lista.agregaCampo(c, tipo::kTexto, 40);
        lista.abre();
        lista.agrega();
        for (auto [i, v] : {std::pair{0u, "1"}, {1u, "ARTICULOS"}, {2u, "0"}, {3u, "0"}, {4u, "S"}}) lista.campo(i).setString(v);
        lista.graba();
        t.enviaStr("LISTATB");
        t.enviaDataSet(lista, 0, 0);
        hasta("ENVIA");
        // Reads the parameters that follow the branch's ENVIA word before the rows are sent.
        t.leeListaParams();
        // One article row whose VEXLOR_ORDEN of 7 is the mark the branch reports back in MAX.
        TablaMemoria filas("ARTICULOS");
        filas.agregaCampo("VEXLOR_ORDEN", tipo::kEntero);
        filas.agregaCampo("D_NOMBRE1", tipo::kTexto, 200);
        filas.agregaCampo("D_TIPO", tipo::kTexto, 1);
        filas.agregaCampo("NOMBRE", tipo::kTexto, 200);
        filas.abre();
        filas.agrega();
        filas.campo(0u).setInt64(7);
        filas.campo(1u).setString("Pala");
        filas.campo(2u).setString("U");
        filas.campo(3u).setString("Pala");
        filas.graba();
        t.enviaDataSet(filas, 0, 0);
        // An empty vector stands for a dropped link; otherwise the parameters of MAX are recorded.
        maximo.set_value(hasta("MAX").empty() ? std::vector<std::string>{} : t.leeListaParams());
        // The article name travels encoded through codificaTexto.
        std::vector<std::string> nombre{codificaTexto("Pala")};
        t.enviaStr("ARTICULO", nombre);
        TablaMemoria respuesta("ARTICULOS");
        hasta("LISTOENV");
        t.recibeDataSet(respuesta, true, false);
        std::vector<std::string> vistas;
        // The reply must hold exactly one row. Its NOMBRE is recorded, followed by the name of
        // each dynamic table received after it.
        if (respuesta.activa() && respuesta.numFilas() == 1) vistas.push_back(respuesta.campo("NOMBRE").asString());
        t.RTablasRecibeDinamico();
        for (const auto& d : t.RTablasDyn) vistas.push_back(d->nombre());
        articulo.set_value(vistas);
    });
    BitacoraMemoria log;
    Finales f;
    TClienteWorker w("", "127.0.0.1", peer.puerto(), 'N', f.callback(), nullptr, &log, tiemposCortos());
    w.inicia();
    auto m = maximo.get_future();
    const bool llego = m.wait_for(60s) == std::future_status::ready;
    ASSERT_TRUE(llego);
    // The third value, 7, is the VEXLOR_ORDEN of the row the peer sent.
    EXPECT_EQ(m.get(), (std::vector<std::string>{"2", "1", "7", "1"}));
    auto a = articulo.get_future();
    ASSERT_EQ(a.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(a.get(), (std::vector<std::string>{"Pala", "CLAVES_ARTICULOS", "DATOS_ADICIONALES", "IMPUESTOS_ARTICULOS",
                                                 "NIVELES_ARTICULOS", "PRECIOS_ARTICULOS"}));
    w.Termina();
    esperaFin(w);
    // The received row was written into the branch database by the worker, not only reported.
    EXPECT_EQ(pruebas::filas(sucursal.db(), "select count(*) from articulos where nombre = 'Pala'"), "1");
    fijaUsuarioReplica({});
    fijaRutaEmpresa({});
}
