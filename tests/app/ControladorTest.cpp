// The client's controller: the start-up load and its outcomes, the retries
// while the database server is unreachable, the restart decisions after a
// connection ends, the maintenance timers, the automatic upgrade after a
// program update, and replication against the real server.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "TiemposPrueba.h"
#include "OficinaPrueba.h"
#include "app/ControladorCliente.h"
#include "core/Carpeta.h"
#include "db/CifraPrograma.h"
#include "db/ConfigCliente.h"
#include "db/ContrasenaServidor.h"
#include "db/RelevoActualizacion.h"
#include "schema/VerificaBase.h"
#include "support/Consultas.h"
#include "support/Enlace.h"
#include "support/LeeArchivo.h"
#include "support/CertificadoPrueba.h"
#include "support/OficinaGuionada.h"
#include "support/SucursalPrueba.h"

using namespace vx;
using pruebas::tiemposCortos;
using namespace std::chrono_literals;
using pruebas::ejecuta;
using pruebas::filas;

namespace {

constexpr const char* kSinPrincipal = "Configura una sucursal principal usando el asistente de configuración.";

// A branch and the controller over it, run on the test's thread. Banner
// texts go to the log, as in the headless program; "end the program" and
// "start again" are counted.
struct Cliente {
    pruebas::SucursalPrueba sucursal;
    TPlanificador planificador;
    pruebas::BitacoraMemoria log;
    int salidas = 0;
    int configuraciones = 0;
    bool puedeReiniciar = true;
    std::unique_ptr<TControladorCliente> controlador;

    TControladorCliente& crea(TiemposControlador tiempos = tiemposCortos()) {
        EventosControlador e;
        e.salir = [this] { ++salidas; };
        e.reinicia = [this] { return puedeReiniciar; };
        e.configuracion = [this] { ++configuraciones; };
        controlador = std::make_unique<TControladorCliente>(planificador, log, e, std::move(tiempos));
        return *controlador;
    }
    // Created and loaded on the test's thread.
    TControladorCliente& cargado() {
        TControladorCliente& c = crea();
        c.CargaSistema();
        EXPECT_TRUE(c.estado().cargado);
        return c;
    }
    ~Cliente() {
        if (controlador) {
            EXPECT_TRUE(controlador->cierra());
        }
    }
    bool espera(const std::function<bool()>& listo) { return planificador.ejecutaHasta(listo, 60s); }
    int cuenta(const std::string& parte) const {
        int n = 0;
        for (const auto& l : log.lineas()) n += l.find(parte) != std::string::npos;
        return n;
    }
};

}  // namespace

TEST(Controlador, ResultadosDeLaCarga) {
    struct Caso {
        const char* nombre;
        std::function<void(pruebas::SucursalPrueba&)> prepara;
        const char* linea;
        int veces;
    };
    const auto otraSucursal = [](const char* tipo, const char* estatus) {
        return [=](pruebas::SucursalPrueba& s) {
            ejecuta(s.db(), std::string("insert into orb_sync_sucursales (sucursal_id, nombre, estatus, tipo) values (2,"
                                        " 'Norte', '") + estatus + "', '" + tipo + "')");
            s.ajuste("Sucursal", "2", true);
        };
    };
    const Caso casos[] = {
        {"sin archivo de ajustes", [](auto& s) { std::filesystem::remove(s.datos() / "VexlorCliente.ini"); },
         "Debes configurar el sistema para continuar", 1},
        {"conexión que el ERP no tiene", [](auto& s) { std::filesystem::remove(s.datos() / "conexiones.ini"); },
         "Debes configurar el sistema para continuar", 1},
        {"estructura desactualizada", [](auto& s) { s.ajuste("Cliente_DB", "000100", true); },
         "Es necesario actualizar la base de datos.", 2},
        {"sin ajuste Sucursal", [](auto& s) { s.quitaAjuste("Sucursal", true); }, kSinPrincipal, 1},
        {"sucursal que no existe", [](auto& s) { s.ajuste("Sucursal", "7", true); }, kSinPrincipal, 1},
        {"sucursal que no es principal", otraSucursal("L", "A"), kSinPrincipal, 1},
        {"sucursal principal inactiva", otraSucursal("P", "I"),
         "La sucursal principal de esta empresa no está activa, verifique el estatus.", 1},
        {"carga completa", [](auto&) {}, "Sucursal: Matriz", 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Cliente cliente;
        caso.prepara(cliente.sucursal);
        TControladorCliente& c = cliente.crea();
        c.CargaSistema();
        EXPECT_EQ(cliente.cuenta(caso.linea), caso.veces);
        const bool completa = std::string(caso.nombre) == "carga completa";
        EXPECT_EQ(c.estado().cargado, completa);
        EXPECT_EQ(c.tSync().enabled(), completa);
        EXPECT_EQ(c.tPurge().enabled(), completa);
        EXPECT_FALSE(c.tReconecta().enabled());
        EXPECT_EQ(cliente.cuenta("<> Error config"), 0);
        if (!completa) continue;
        EXPECT_EQ(c.empresa(), "empresa");
        EXPECT_EQ(c.tSync().interval(), 20ms);
        EXPECT_TRUE(c.tExiste().enabled());
        EXPECT_EQ(cliente.cuenta(" La búsqueda de existencias está activa cada 65 segundos."), 1);
    }
}

TEST(Controlador, ServidorDeBaseInalcanzableSeReintentaHastaCargar) {
    Cliente cliente;
    cliente.sucursal.servidorConexion("127.0.0.1/1");
    TControladorCliente& c = cliente.crea();
    c.inicia();
    ASSERT_TRUE(cliente.espera([&] { return cliente.cuenta("Intentando de nuevo en 2 segundos") == 1; }));
    const auto& s = pruebas::ServidorPruebas::actual();
    cliente.sucursal.servidorConexion(s.host + "/" + std::to_string(s.puerto));
    ASSERT_TRUE(cliente.espera([&] { return c.estado().cargado; }));

    EXPECT_EQ(cliente.cuenta("Ocurrió un error al conectar a la base de datos: \r\nVerifica que el servidor de "
                             "Firebird esté disponible en la red."),
              2);
    EXPECT_EQ(cliente.cuenta("Intentando de nuevo en 1 segundos"), 1);
    EXPECT_EQ(cliente.cuenta("Intentando de nuevo en 3 segundos"), 0);
    EXPECT_EQ(cliente.cuenta("Sucursal: Matriz"), 1);
    EXPECT_EQ(c.tReconecta().interval(), 3s);
}

TEST(Controlador, ElSiguienteWorkerSegunComoTerminoLaConexion) {
    Cliente cliente;
    cliente.sucursal.ajuste("TiempoReconexión", "15");
    TControladorCliente& c = cliente.cargado();
    struct Caso {
        const char* mensaje;
        std::chrono::milliseconds espera;
    };
    // The message is only ever text: not even one that looks like a command runs.
    for (const Caso& caso : {Caso{"-Continua-", 500ms}, Caso{"Se perdió la conexión con Vexlor", 15s}, Caso{"", 15s},
                             Caso{"exe:/bin/sh -c \"kill -9 1\"", 15s}}) {
        SCOPED_TRACE(caso.mensaje);
        c.FinConexion(nullptr, {caso.mensaje, std::nullopt});
        EXPECT_TRUE(c.tSync().enabled());
        EXPECT_EQ(c.tSync().interval(), caso.espera);
        EXPECT_TRUE(c.estado().bConecta);
        EXPECT_FALSE(c.estado().bStop);
    }
    EXPECT_EQ(cliente.salidas, 0);
    EXPECT_EQ(cliente.cuenta("Se inicia la actualización del programa."), 0);
}

// Settings head office sent are stored by the worker; the controller puts
// them in force on its own thread and tells the window.
TEST(Controlador, LaConfiguracionRecibidaSeCargaEnSuHilo) {
    Cliente cliente;
    cliente.sucursal.ajuste("segundos", "60");
    TControladorCliente& c = cliente.cargado();
    ASSERT_EQ(ConfigCliente().segundos, 60);
    cliente.sucursal.ajuste("segundos", "120");
    cliente.sucursal.ajuste("calcular_existencias", "N");
    EXPECT_EQ(ConfigCliente().segundos, 60) << "nothing changes until the controller loads it";
    c.ConfiguracionRecibida();
    EXPECT_EQ(ConfigCliente().segundos, 120);
    EXPECT_EQ(ConfigCliente().existencias, 0);
    EXPECT_FALSE(c.tExiste().enabled());
    EXPECT_EQ(cliente.configuraciones, 1);
    EXPECT_EQ(cliente.cuenta("Se aplicó la configuración recibida del servidor."), 1);
}

// The update helper of the program's folder: a script that appends its
// argument to a file.
std::filesystem::path ayudante(const std::filesystem::path& carpeta, const std::filesystem::path& marca) {
    std::filesystem::create_directories(carpeta);
    const auto ruta = carpeta / "vexlor-ayudante";
    {
        std::ofstream f(ruta);
        f << "#!/bin/sh\necho \"$1\" >> '" << marca.string() << "'\n";
    }
    std::filesystem::permissions(ruta, std::filesystem::perms::owner_all);
    return ruta;
}

TEST(Controlador, ElComandoDeActualizacionSeIniciaUnaVezYElProgramaTermina) {
    Cliente cliente;
    TControladorCliente& c = cliente.cargado();
    const auto marca = cliente.sucursal.datos() / "actualizado";
    const auto programa = cliente.sucursal.datos() / "programa";
    c.fijaCarpetaPrograma(programa);
    const vx::FinConexion fin{"exe:", "\"" + ayudante(programa, marca).string() + "\" \"hecho y; rm -rf x\""};
    // The worker reports its end up to three times.
    for (int i = 0; i < 3; ++i) c.FinConexion(nullptr, fin);
    ASSERT_TRUE(cliente.espera([&] { return !pruebas::leeArchivo(marca).empty(); }));
    // One argument, as it was given: no shell read it.
    EXPECT_EQ(pruebas::leeArchivo(marca), "hecho y; rm -rf x\n");
    EXPECT_EQ(cliente.salidas, 1);
    EXPECT_EQ(cliente.cuenta("Se inicia la actualización del programa."), 1);
}

// Only the helper in the program's own folder is ever started: any other
// program is refused, and the connection ends as any other.
TEST(Controlador, SoloSeIniciaElAyudanteDeLaCarpetaDelPrograma) {
    Cliente cliente;
    cliente.sucursal.ajuste("TiempoReconexión", "15");
    TControladorCliente& c = cliente.cargado();
    const auto marca = cliente.sucursal.datos() / "actualizado";
    const auto programa = cliente.sucursal.datos() / "programa";
    const auto otro = ayudante(cliente.sucursal.datos() / "otra", marca);
    c.fijaCarpetaPrograma(programa);
    ayudante(programa, marca);
    for (const std::string& comando : {"/bin/sh -c \"echo mal >> " + marca.string() + "\"", otro.string() + " mal",
                                      (programa / ".." / "otra" / "vexlor-ayudante").string() + " mal",
                                      (programa / "no-existe").string(), std::string("vexlor-ayudante mal")}) {
        SCOPED_TRACE(comando);
        c.FinConexion(nullptr, {"exe:", comando});
        EXPECT_TRUE(c.tSync().enabled());
        EXPECT_EQ(c.tSync().interval(), 15s);
    }
    // The update window's ready build goes through the same check.
    c.actualizaPrograma(otro.string() + " mal");
    ASSERT_TRUE(cliente.espera([&] {
        return cliente.cuenta("<> No se ejecuta la actualización: su programa no está en la carpeta de Vexlor.") == 6;
    }));
    EXPECT_EQ(cliente.cuenta("Se inicia la actualización del programa."), 0);
    EXPECT_EQ(cliente.salidas, 0);
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(std::filesystem::exists(marca));
}

// What the window learns from each load: the caption and the tray hint; the
// tray icon after the first successful load even when an earlier one failed
// (then without hiding); the update marker goes once a load succeeds.
TEST(Controlador, LoQueLaVentanaSabeDeCadaCarga) {
    Cliente cliente;
    const auto ini = cliente.sucursal.datos() / "VexlorCliente.ini";
    const std::string ajustes = pruebas::leeArchivo(ini);
    std::filesystem::remove(ini);
    std::vector<bool> primeras;
    std::vector<std::string> titulos;
    EventosControlador e;
    e.primeraCarga = [&](bool ocultar) { primeras.push_back(ocultar); };
    e.titulos = [&](const std::string& t, const std::string& i) { titulos.push_back(t + "|" + i); };
    TControladorCliente c(cliente.planificador, cliente.log, e, tiemposCortos());
    c.CargaSistema();
    EXPECT_FALSE(c.empresaConectada());
    EXPECT_TRUE(primeras.empty());
    { std::ofstream(ini) << ajustes; }
    { std::ofstream(cliente.sucursal.datos() / "VexlorCliente.upd"); }
    c.CargaSistema();
    c.CargaSistema();
    EXPECT_TRUE(c.estado().cargado);
    EXPECT_TRUE(c.empresaConectada());
    EXPECT_EQ(primeras, std::vector<bool>{false});
    EXPECT_EQ(titulos, (std::vector<std::string>(2, "Vexlor Cliente - empresa|Vexlor Sucursal - empresa")));
    EXPECT_FALSE(std::filesystem::exists(cliente.sucursal.datos() / "VexlorCliente.upd"));
    EXPECT_TRUE(c.cierra());

    // A first load that succeeds hides the window.
    primeras.clear();
    TControladorCliente otro(cliente.planificador, cliente.log, e, tiemposCortos());
    otro.CargaSistema();
    EXPECT_EQ(primeras, std::vector<bool>{true});
    EXPECT_TRUE(otro.cierra());
}

// While a configuration window is open the database retries wait, and come
// back as they were.
TEST(Controlador, LaReconexionEsperaMientrasSeConfigura) {
    Cliente cliente;
    cliente.sucursal.servidorConexion("127.0.0.1/1");
    TControladorCliente& c = cliente.crea();
    c.CargaSistema();
    ASSERT_TRUE(c.tReconecta().enabled());
    c.pausaReconexion();
    ASSERT_TRUE(cliente.espera([&] { return !c.tReconecta().enabled(); }));
    c.pausaReconexion();
    c.reanudaReconexion();
    ASSERT_TRUE(cliente.espera([&] { return c.tReconecta().enabled(); }));
    c.reanudaReconexion();

    // Not running before, not running after.
    Cliente cargado;
    TControladorCliente& d = cargado.cargado();
    d.pausaReconexion();
    d.reanudaReconexion();
    bool hecho = false;
    cargado.planificador.encola([&] { hecho = true; });
    ASSERT_TRUE(cargado.espera([&] { return hecho; }));
    EXPECT_FALSE(d.tReconecta().enabled());
}

TEST(Controlador, PurgaYExistenciasTrasLaCarga) {
    Cliente cliente;
    ejecuta(cliente.sucursal.db(), "insert into articulos (articulo_id, nombre, es_almacenable) values (500001, 'Uno', 'S')");
    TControladorCliente& c = cliente.cargado();
    ASSERT_TRUE(cliente.espera([&] {
        return cliente.cuenta("\r\nExistencias actualizadas: 1 en Almacén general") == 1 &&
               cliente.cuenta("Inicia la depuración de la cola de replicación") == 1 && c.tPurge().enabled();
    }));
    // The purge comes back every 12 hours, the stock every `existencias` seconds.
    EXPECT_EQ(c.tPurge().interval(), std::chrono::hours(12));
    EXPECT_EQ(c.tExiste().interval(), 65s);
    EXPECT_TRUE(c.tExiste().enabled());
}

TEST(Controlador, SinCalculoDeExistenciasNoHayTemporizador) {
    Cliente cliente;
    cliente.sucursal.ajuste("calcular_existencias", "N");
    TControladorCliente& c = cliente.cargado();
    EXPECT_FALSE(c.tExiste().enabled());
    EXPECT_EQ(cliente.cuenta("La búsqueda de existencias"), 0);
}

// A procedure or trigger the installer could not create is named at start,
// and replication still starts.
TEST(Controlador, AlCargarNombraLoQueNoSeInstalo) {
    Cliente cliente;
    ejecuta(cliente.sucursal.db(), "drop trigger TR_ORB_COMPROM_ARTICULOS");
    cliente.cargado();
    EXPECT_EQ(cliente.cuenta("no se replicará: TR_ORB_COMPROM_ARTICULOS."), 1);
}

// After an ordered program update the structure is upgraded with the
// administrator's password the update left, and the program starts again.
TEST(Controlador, ActualizacionAutomaticaConElArchivoDelActualizador) {
    struct Caso {
        const char* password;  // null: the administrator's
        const char* linea;
        int mensajes;
        int salidas;
        const char* administrador = nullptr;  // the "usuario_administrador" setting
    };
    for (const Caso& caso : {Caso{"no es esta", "<> La contraseña del SYSDBA es incorrecta.", 2, 0},
                             Caso{nullptr, "Se reiniciará Vexlor...", 1, 1},
                             // The administrator of the setting, not a fixed name, is who connects.
                             Caso{nullptr, "<> La contraseña del SYSDBA es incorrecta.", 2, 0, "VX_NO_EXISTE"}}) {
        SCOPED_TRACE(caso.linea);
        Cliente cliente;
        cliente.sucursal.ajuste("Cliente_DB", "000100", true);
        if (caso.administrador) cliente.sucursal.ajuste("usuario_administrador", caso.administrador);
        const auto archivo = cliente.sucursal.datos() / kArchivoRelevo;
        const std::string password = caso.password ? caso.password : pruebas::ServidorPruebas::actual().password;
        escribeRelevo(archivo, CifraPrograma(Secreto(password)), "4.12.2.0");
        TControladorCliente& c = cliente.crea();
        c.CargaSistema();
        EXPECT_EQ(cliente.cuenta(caso.linea), 1);
        EXPECT_EQ(cliente.cuenta("Es necesario actualizar la base de datos."), caso.mensajes);
        EXPECT_EQ(cliente.cuenta("Se actualizó la base de datos."), caso.salidas);
        // The program goes only after the restart's wait, with the line in view.
        EXPECT_EQ(cliente.salidas, 0);
        if (caso.salidas) {
            EXPECT_TRUE(cliente.espera([&] { return cliente.salidas == caso.salidas; }));
        }
        EXPECT_FALSE(c.estado().cargado);
        EXPECT_FALSE(std::filesystem::exists(archivo));
        if (caso.salidas) {
            EXPECT_EQ(filas(cliente.sucursal.db(), "select valor from orb_registro where nombre = 'Cliente_DB'"),
                      esquema::kVersionEstructura);
        }
    }
}

// With the real server: the worker starts 20 ms after the load, the stock
// calculation queues a changed total and the next pass offers it, and after
// "-Continua-" the next worker starts half a second later.
TEST(Controlador, ReplicaYReiniciaTrasContinua) {
    Cliente cliente;
    pruebas::OficinaPrueba oficina(cliente.sucursal);
    fb::Database& db = cliente.sucursal.db();
    ejecuta(db, "insert into articulos (articulo_id, nombre, es_almacenable) values (500001, 'Uno', 'S')");
    // Everything queued so far counts as sent: only the stock totals are news.
    ejecuta(db, "insert into orb_sync_tmax (sucursal_id, tabla_id, max_vexlor) select 1, tabla_id, max(vexlor_orden)"
                " from orb_sync_id group by tabla_id");
    TiemposControlador t = tiemposCortos();
    t.worker.intervalo = [] { return 0; };
    t.worker.pasesMaximos = 2;
    TControladorCliente& c = cliente.crea(t);
    c.inicia();
    ASSERT_TRUE(cliente.espera([&] { return !c.estado().conectado && cliente.cuenta("Conectando a:") == 1 &&
                                            cliente.cuenta("<i>Desconectado") > 0; }));
    EXPECT_EQ(c.tSync().interval(), 500ms);
    EXPECT_TRUE(c.tSync().enabled());
    ASSERT_TRUE(cliente.espera([&] { return cliente.cuenta("Conectando a:") == 2; }));
    ASSERT_TRUE(cliente.espera([&] { return oficina.log().contiene("La sucursal tiene cambios en 1 tablas"); }));
    EXPECT_EQ(filas(db, "select count(*) from orb_sync_id where tabla_id = 1004 and id = 500001 and id2 = 1"), "1");
}

TEST(Controlador, ReplicarYDesconectar) {
    Cliente cliente;
    pruebas::OficinaPrueba oficina(cliente.sucursal);
    cliente.sucursal.ajuste("TiempoReconexión", "15");
    TControladorCliente& c = cliente.crea();
    c.replicaAhora();  // idle: nothing to do
    c.inicia();
    ASSERT_TRUE(cliente.espera([&] { return cliente.cuenta("Listo.") == 1; }));
    EXPECT_EQ(cliente.cuenta("Replicando <f>"), 1);
    EXPECT_TRUE(c.estado().bStop);
    c.replicaAhora();
    ASSERT_TRUE(cliente.espera([&] { return cliente.cuenta("Listo.") == 2; }));
    EXPECT_EQ(cliente.cuenta("Replicando <f>"), 2);
    c.desconecta();
    ASSERT_TRUE(cliente.espera([&] { return !c.estado().conectado; }));
    EXPECT_EQ(c.tSync().interval(), 15s);
    EXPECT_TRUE(c.estado().bConecta);
}

// Against a head office that speaks every word the client may meet (families
// the client does not build yet offered, asked for and ordered, a bad value in
// a whole table), fourteen passes run without a stall or a dropped link,
// through the reconnection after the eleventh, and every handshake is proved
// with the configured access password.
TEST(Controlador, CatorcePasadasContraUnaOficinaCompleta) {
    Cliente cliente;
    pruebas::OficinaGuionada oficina("acceso de la oficina guionada");
    cliente.sucursal.ajuste("servidor", "127.0.0.1");
    cliente.sucursal.ajuste("puerto", oficina.puerto());
    cliente.sucursal.ajuste("Vexlor_password", CifraContrasena(Secreto("acceso de la oficina guionada")));
    cliente.sucursal.ajuste("huella_servidor", pruebas::certificadoPrueba().huella);
    fb::Database& db = cliente.sucursal.db();
    ejecuta(db, "insert into articulos (articulo_id, nombre, es_almacenable) values (500001, 'Uno', 'S')");
    ejecuta(db, "insert into orb_sync_id (tabla_id, id, d_tipo) values (1022, 1, 'U')");
    ejecuta(db, "insert into orb_sync_id (tabla_id, id, d_tipo) values (2000, 1, 'U')");
    TiemposControlador t = tiemposCortos();
    t.worker.intervalo = [] { return 0; };  // a pass whenever none runs
    TControladorCliente& c = cliente.crea(t);
    c.inicia();
    ASSERT_TRUE(cliente.espera([&] { return oficina.pasadas() >= 14 || !oficina.fallas().empty(); }));
    EXPECT_EQ(oficina.fallas(), std::vector<std::string>{});
    EXPECT_EQ(oficina.pasadas(), 14);
    EXPECT_EQ(oficina.conexiones(), 2);
    ASSERT_EQ(oficina.errores().size(), 1u);
    EXPECT_NE(oficina.errores()[0].find("Valor inválido en [ARTICULOS]"), std::string::npos);
    EXPECT_EQ(cliente.cuenta("Se omiten (este cliente aún no las recibe): USOS_ANTICIPOS_CC"), 14);
    // The settings offered came empty: nothing to apply, no early reconnection.
    EXPECT_EQ(cliente.cuenta("Se aplicó la configuración recibida del servidor."), 0);
    EXPECT_EQ(cliente.cuenta("Error general"), 0);
}
