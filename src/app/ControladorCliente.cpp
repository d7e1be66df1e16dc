/*
 * Runs the client's load, replication and maintenance on the scheduler's thread, driven by five
 * timers and by tasks queued through entrega. A load goes from AbreEmpresa through the structure
 * check, the settings and the principal-branch check to concluyeCarga, which enables tSync; tSync
 * starts a worker, and the worker's end, handed back with its generation number, enables tSync
 * again. tReconecta repeats the load with growing waits when the database server could not be
 * reached, and tExiste and tPurge start the stock calculation and the purge. The shared
 * EstadoControlador changes only through cambiaEstado, which reports it to the window.
 */
#include "app/ControladorCliente.h"

#include <algorithm>
#include <filesystem>

#include "app/plataforma/Procesos.h"
#include "core/Avisos.h"
#include "core/Carpeta.h"
#include "core/Texto.h"
#include "db/ArchivoAjustes.h"
#include "db/ConfigCliente.h"
#include "db/Conexiones.h"
#include "db/Proceso.h"
#include "db/Registro.h"
#include "db/RelevoActualizacion.h"
#include "schema/Instalador.h"
#include "schema/VerificaBase.h"
#include "worker/FaseActualizaBase.h"

namespace vx {
namespace {

// A setting of the folder "Vexlor"/"Config_Cliente".
std::string leeAjusteCliente(const std::string& dato) {
    std::string valor;
    RegistroGlobal("", "Vexlor", "Config_Cliente", dato, valor, true);
    return valor;
}

constexpr const char* kDebesConfigurar = "Debes configurar el sistema para continuar";
constexpr const char* kSinPrincipal = "Configura una sucursal principal usando el asistente de configuración.";

// What the caption and the tray hint say before the company's name.
constexpr const char* kTituloVentana = "Vexlor Cliente - ";
constexpr const char* kTituloBandeja = "Vexlor Sucursal - ";
// Left by a program update whose downloads all arrived; a load that
// succeeds afterwards means the update is in place.
constexpr const char* kMarcaActualizacion = "VexlorCliente.upd";

// The cast truncates: 2500 ms gives "2".
std::string segundos(std::chrono::milliseconds d) {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(d).count());
}

}  // namespace

// tReconecta starts on the first retry wait, so `reintentos` must hold at least one value or at()
// throws here.
TControladorCliente::TControladorCliente(TPlanificador& planificador, Bitacora& log, EventosControlador eventos,
                                         TiemposControlador tiempos)
    : planificador_(planificador),
      log_(log),
      eventos_(std::move(eventos)),
      tiempos_(std::move(tiempos)),
      tSync_(planificador, tiempos_.primeraConexion, [this] { tSyncTimer(); }),
      tReconecta_(planificador, tiempos_.reintentos.at(0), [this] { tReconectaTimer(); }),
      tExiste_(planificador, tiempos_.primerServicio, [this] { tExisteTimer(); }),
      tPurge_(planificador, tiempos_.primerServicio, [this] { tPurgeTimer(); }),
      tReinicio_(planificador, tiempos_.esperaReinicio, [this] { reiniciaPrograma(); }) {
    // comandoLocal compares update commands against this folder unless fijaCarpetaPrograma
    // replaces it.
    carpetaPrograma_ = rutaEjecutable().parent_path();
    if (!eventos_.salir) eventos_.salir = [this] { planificador_.detiene(); };
    // The destructor removes this registration, so settings reads go through this connection only
    // while the controller lives.
    instalaRegistroGlobal(&dm_.fbDB);
}

TControladorCliente::~TControladorCliente() {
    // Set first so that any handler still running sees the controller as closing.
    cerrando_ = true;
    if (TT) TT->Termina();
    TT.reset();
    anteriores_.clear();
    purga_.reset();
    existencias_.reset();
    // Done after the threads are released, so tasks they queued after that find the weak pointer
    // expired.
    vida_.reset();
    instalaRegistroGlobal(nullptr);
}

void TControladorCliente::entrega(TPlanificador::Tarea tarea) {
    // Only a weak pointer is captured; once vida_ is gone the lock fails on the scheduler's thread
    // and the task is dropped rather than touching a destroyed controller.
    planificador_.encola([vida = std::weak_ptr<int>(vida_), tarea = std::move(tarea)] {
        if (vida.lock()) tarea();
    });
}

// ---- actions ---------------------------------------------------------------------------

void TControladorCliente::inicia() {
    entrega([this] {
        CargaSistema();
        CteMsg("- Listo -");
        Log("");
    });
}

void TControladorCliente::recarga() {
    entrega([this] { CargaSistema(); });
}

void TControladorCliente::conecta() {
    entrega([this] { iniciaWorker(); });
}

void TControladorCliente::replicaAhora() {
    entrega([this] {
        if (estado_.conectado && TT) TT->replicaAhora();
    });
}

void TControladorCliente::desconecta() {
    entrega([this] { terminaWorker(); });
}

void TControladorCliente::pausaReconexion() {
    entrega([this] {
        // A second pause is ignored so it cannot overwrite the remembered timer state with "off".
        if (reconexionPausada_) return;
        reconexionPausada_ = true;
        // Remembers whether a retry was pending, so the resume re-enables it only if it was.
        reconexionActiva_ = tReconecta_.enabled();
        tReconecta_.setEnabled(false);
    });
}

void TControladorCliente::reanudaReconexion() {
    entrega([this] {
        if (!reconexionPausada_) return;
        reconexionPausada_ = false;
        // A load in between that succeeded needs no retry.
        if (reconexionActiva_ && !estado_.cargado && !cerrando_) tReconecta_.setEnabled(true);
    });
}

bool TControladorCliente::siempreVisible() {
    return existeMarca(kMarcaSiempreVisible);
}

bool TControladorCliente::cierra() {
    cerrando_ = true;
    // Every timer is off before the worker is told to end, so none can start a new worker or
    // service during the wait.
    for (TTemporizador* t : {&tSync_, &tReconecta_, &tExiste_, &tPurge_, &tReinicio_}) t->setEnabled(false);
    if (TT) TT->Termina();
    return planificador_.ejecutaHasta([this] { return hilosTerminados(); }, tiempos_.esperaCierre);
}

bool TControladorCliente::hilosTerminados() const {
    // A thread that was never created counts as ended.
    const auto terminado = [](const auto& hilo) { return !hilo || hilo->terminado(); };
    return terminado(TT) && std::all_of(anteriores_.begin(), anteriores_.end(), terminado) && terminado(purga_) &&
           terminado(existencias_);
}

// ---- start-up load ---------------------------------------------------------------------

void TControladorCliente::CargaSistema() {
    // paso records how far the load got, so the error line names the step: an exception from the
    // branch query after paso 26 logs "Error config (26): ...".
    int paso = 1;
    try {
        CteMsg("Cargando la configuración");
        cambiaEstado([](EstadoControlador& e) { e.cargado = false; });
        TConfigCliente inicial = ConfigCliente();
        // The marker file chooses the replica suffix "_s"; without it the suffix is empty.
        inicial.sufijoReplica = existeMarca(kMarcaSucursalAlterna) ? "_s" : "";
        fijaConfigCliente(inicial);
        if (!AbreEmpresa()) {
            paso = 50;
            // A failed load means the window stays in view when a later load succeeds.
            ocultaAlCargar_ = false;
            return;
        }
        paso = 10;
        if (!estructuraLista(paso)) return;
        cargaAjustes();
        paso = 21;
        if (eventos_.titulos) eventos_.titulos(kTituloVentana + empresa_, kTituloBandeja + empresa_);
        paso = 22;
        if (!sucursalPrincipal(paso)) return;
        paso = 31;
        concluyeCarga(paso);
    } catch (const std::exception& e) {
        try {
            // The rollback's own failure is swallowed so that the original error is the one
            // logged.
            if (dm_.TranUPD.active()) dm_.TranUPD.rollback();
        } catch (const std::exception&) {
        }
        Log("<> Error config (" + std::to_string(paso) + "): " + e.what());
    }
}

// The structure check; an upgrade it needs runs by itself only with the
// password a program update left.
bool TControladorCliente::estructuraLista(int& paso) {
    std::string mensaje;
    // Result 2 means an upgrade is needed and 0 means usable; any other value, or a 2 whose
    // upgrade did not end the load, stops the load because only 0 returns true.
    const int resultado = esquema::VerificaBase(dm_.fbDB, mensaje);
    if (resultado == 2) {
        Log(mensaje);
        if (actualizaConRelevo()) return false;
    } else {
        std::error_code ec;
        // Without an upgrade to do, a left-over password file is deleted rather than kept.
        std::filesystem::remove(carpetaDatos() / kArchivoRelevo, ec);
    }
    paso = 20;
    // Usable with a message: what an older ERP version kept from installing.
    if (!mensaje.empty()) Log(mensaje);
    return resultado == 0;
}

void TControladorCliente::concluyeCarga(int& paso) {
    ActivaServicios();
    paso = 35;
    CteMsg("");
    // A reload while a worker runs leaves Conectar disabled, since bConecta is set only when not
    // connected.
    cambiaEstado([](EstadoControlador& e) {
        e.cargado = true;
        if (!e.conectado) e.bConecta = true;
    });
    tSync_.setEnabled(true);
    paso = 40;
    // The first-load event fires once per run, with ocultaAlCargar_ still true only if no earlier
    // load failed.
    if (!cargadoAntes_ && eventos_.primeraCarga) eventos_.primeraCarga(ocultaAlCargar_);
    cargadoAntes_ = true;
    ocultaAlCargar_ = false;
    paso = 45;
    std::error_code ec;
    // A successful load means a program update is in place, so its marker goes.
    std::filesystem::remove(carpetaDatos() / kMarcaActualizacion, ec);
}

bool TControladorCliente::AbreEmpresa() {
    ArchivoAjustes ini;
    std::string error;
    // An empty result means not configured; an error text appears only when the file itself could
    // not be used.
    const auto configuradas = rutasConfiguradas(ini, error);
    if (!configuradas) {
        if (!error.empty()) Log("<> " + ini.ruta().string() + ": " + error);
        CteMsg(kDebesConfigurar);
        return false;
    }
    const RutasEmpresa& rutas = *configuradas;
    fijaUsuarioReplica({ini.usuarioReplica(), ini.passwordReplica()});
    fijaRutaEmpresa(rutas.empresa);
    dm_.fbDB.fileName = rutas.empresa;
    dm_.fbConfig.fileName = rutas.config;
    std::string msg;
    // The configuration database is opened only if the company one opened, and msg keeps whichever
    // failure occurred.
    const bool abiertas = ConectaBase(dm_.fbDB, "Config_1 fdb", msg, false, false, true) &&
                          ConectaBase(dm_.fbConfig, "Config_2 fdb", msg, false, false, true);
    // Taken from the connection itself, so it is true when the company opened but the
    // configuration database did not.
    empresaConectada_ = dm_.fbDB.connected();
    if (abiertas) {
        empresa_ = ini.empresa();
        Log(" Empresa: " + empresa_);
        puertoArchivo_ = ini.puertoTcp();
        return true;
    }
    avisaYRegistra("Ocurrió un error al conectar a la base de datos: \r\n" + msg);
    // Only a failure classified as the server being unreachable schedules a retry; other failures
    // wait for the user.
    if (tipoFallaConexion() == kFallaServidor) {
        Log("Intentando de nuevo en " + segundos(tReconecta_.interval()) + " segundos");
        tReconecta_.setEnabled(true);
    }
    return false;
}

// The structure needs the upgrade: with the administrator's password that a
// program update left, run it and have the program start again. True when
// the load ends here.
bool TControladorCliente::actualizaConRelevo() {
    const auto archivo = carpetaDatos() / kArchivoRelevo;
    std::error_code ec;
    if (!std::filesystem::exists(archivo, ec)) return false;
    Secreto password;
    try {
        password = leeRelevo(archivo);
    } catch (const std::exception& e) {
        Log(std::string("<> ") + e.what());
    }
    // The file is removed whether or not it could be read, so its password is used at most once.
    std::filesystem::remove(archivo, ec);
    // An empty password or a failed upgrade returns false, and estructuraLista then stops the
    // load.
    if (password.vacio() || !ActualizaBase(password)) return false;
    Log("");
    Log("Se reiniciará Vexlor...");
    // The line stays in view for a moment before the program goes.
    tReinicio_.setEnabled(true);
    return true;
}

void TControladorCliente::reiniciaPrograma() {
    tReinicio_.setEnabled(false);
    if (eventos_.reinicia && eventos_.reinicia()) {
        // esFin makes FinConexion and actualizaPrograma ignore anything that still arrives.
        esFin = true;
        eventos_.salir();
    } else {
        Log("No fue posible reiniciar el sistema, por favor cierre el sistema y ábralo manualmente.");
    }
}

bool TControladorCliente::ActualizaBase(const Secreto& password) {
    const std::string administrador = LeeUsuarioAdministrador(leeAjusteCliente);
    // The main connection keeps nothing open that the upgrade must change.
    const std::string ruta = dm_.fbDB.fileName;
    // The upgrade works on its own administrator connection; the main one is closed first and
    // reported as closed.
    dm_.fbDB.disconnect();
    empresaConectada_ = false;
    fb::Database db;
    std::string error;
    if (!conectaAdministrador(db, ruta, administrador, password, error)) {
        Log("<> La contraseña del SYSDBA es incorrecta.");
        if (!error.empty()) Log("  " + error);
        Log("");
        return false;
    }
    // Only a complete upgrade is reported as done.
    const bool completa = actualizaEstructura(db, password, [this](const std::string& linea) { Log(linea); });
    if (completa) Log("Se actualizó la base de datos.");
    return completa;
}

void TControladorCliente::cargaAjustes() {
    CargaConfiguracion(leeAjusteCliente, puertoArchivo_);
    dm_.TranUPD.commit();
}

// The branch of the root setting "Sucursal" must be this database's active
// principal branch.
bool TControladorCliente::sucursalPrincipal(int& paso) {
    std::string valor;
    RegistroGlobal("", "", "", "Sucursal", valor, true);
    long long id = 0;
    // The value is trimmed before parsing: " 7 " gives 7, while "0", "-3" or text fail and count
    // as not configured.
    const bool configurada = esEntero(recorta(valor), id) && id > 0;
    paso = 24;
    if (!configurada) {
        // The transaction is committed on this path too, so no load leaves it open.
        dm_.TranUPD.commit();
        Log(kSinPrincipal);
        return false;
    }
    paso = 26;
    fb::Statement query(dm_.TranUPD, "query");
    query.setSQL({"SELECT nombre, estatus, tipo", "FROM orb_sync_sucursales", "WHERE sucursal_id = :id"});
    query.param("id").setInt64(id);
    query.exec();
    paso = 30;
    // With no row, tipo stays empty and fails the "P" test, giving the same message as an
    // unconfigured branch.
    const bool hay = !query.eof();
    const std::string nombre = hay ? query.field(0u).asString() : std::string();
    const std::string estatus = hay ? query.field(1u).asString() : std::string();
    const std::string tipo = hay ? query.field(2u).asString() : std::string();
    query.close();
    dm_.TranUPD.commit();
    if (tipo != "P") {
        Log(kSinPrincipal);
        return false;
    }
    // Checked after the type, so an inactive non-principal branch is reported as not principal.
    if (estatus != "A") {
        Log("La sucursal principal de esta empresa no está activa, verifique el estatus.");
        return false;
    }
    paso = 31;
    Log("Sucursal: " + nombre);
    Log("");
    return true;
}

// ---- the replication worker --------------------------------------------------------------

void TControladorCliente::iniciaWorker() {
    // One worker at a time: a load while connected does not start another.
    if (!estado_.cargado || !estado_.bConecta || estado_.conectado || cerrando_) return;
    cambiaEstado([](EstadoControlador& e) {
        e.conectado = true;
        e.bConecta = false;
        e.bDoVexlor = e.bStop = true;
        e.bTools = false;
    });
    const TConfigCliente config = ConfigCliente();
    // tSync stays off while the worker runs; FinConexion sets its next interval and enables it.
    tSync_.setEnabled(false);
    tSync_.setInterval(std::chrono::seconds(config.segundos));
    recogeWorkers();
    // The previous worker is kept rather than destroyed, since its thread may still be finishing.
    if (TT) anteriores_.push_back(std::move(TT));
    // Each worker gets a new number; an end reported by worker 3 after worker 4 started fails the
    // comparison and is dropped.
    const int generacion = ++generacion_;
    TT = std::make_unique<TClienteWorker>(
        dm_.fbDB.fileName, config.servidor, std::to_string(config.puerto), 'N',
        [this, generacion](TablaMemoria*, const vx::FinConexion& fin) {
            entrega([this, generacion, fin] {
                if (generacion == generacion_) FinConexion(nullptr, fin);
            });
        },
        [this] { entrega([this] { ActivaServicios(); }); }, &log_, tiempos_.worker);
    TT->inicia();
}

void TControladorCliente::terminaWorker() {
    // Only the buttons change here; conectado turns false when the worker's end arrives through
    // FinConexion.
    cambiaEstado([](EstadoControlador& e) { e.bStop = e.bDoVexlor = false; });
    if (TT) TT->Termina();
    cambiaEstado([](EstadoControlador& e) { e.bTools = true; });
}

// Workers whose threads have ended go; the others wait for a later turn.
void TControladorCliente::recogeWorkers() {
    std::erase_if(anteriores_, [](const auto& w) { return w->terminado(); });
}

void TControladorCliente::FinConexion(TablaMemoria*, const vx::FinConexion& fin) {
    if (cerrando_ || esFin) return;
    // An accepted update command ends the program; a refused one falls through to the normal
    // reconnection.
    if (fin.comando && iniciaActualizacion(*fin.comando)) return;
    cambiaEstado([](EstadoControlador& e) {
        e.conectado = false;
        e.bConecta = e.bTools = true;
        e.bDoVexlor = e.bStop = false;
    });
    // After "-Continua-" the next worker comes after `continua` (500 ms by default); any other end
    // waits the configured reconnection seconds.
    tSync_.setInterval(fin.MsgFin == "-Continua-" ? tiempos_.continua
                                                  : std::chrono::seconds(ConfigCliente().tiempoReconexion));
    tSync_.setEnabled(true);
}

void TControladorCliente::actualizaPrograma(std::string comando) {
    entrega([this, comando = std::move(comando)] {
        if (!cerrando_ && !esFin) iniciaActualizacion(comando);
    });
}

bool TControladorCliente::iniciaActualizacion(const std::string& comando) {
    if (!comandoLocal(divideComando(comando))) {
        Log("<> No se ejecuta la actualización: su programa no está en la carpeta de Vexlor.");
        return false;
    }
    ejecutaComando(comando);
    return true;
}

// Only a program of the program's own folder (the update helper) is started,
// with its arguments as they are, never through a shell.
bool TControladorCliente::comandoLocal(const std::vector<std::string>& argumentos) const {
    // A relative path, or one whose normalized folder differs, is refused: "/opt/vx/../vx/upd"
    // normalizes into "/opt/vx" and passes if the program folder is "/opt/vx" and the file exists.
    if (argumentos.empty() || carpetaPrograma_.empty()) return false;
    const std::filesystem::path programa(argumentos.front());
    std::error_code ec;
    return programa.is_absolute() && programa.lexically_normal().parent_path() == carpetaPrograma_.lexically_normal() &&
           std::filesystem::is_regular_file(programa, ec);
}

// The update the local update path prepared: started once, then the program ends.
void TControladorCliente::ejecutaComando(const std::string& comando) {
    // Set before the launch so worker ends arriving meanwhile are ignored.
    esFin = true;
    Log("Se inicia la actualización del programa.");
    std::string error;
    if (!lanzaProceso(divideComando(comando), error))
        muestraAviso("Aviso del sistema", "Unable to run " + comando, IconoAviso::Error);
    // The program ends whether or not the launch succeeded.
    eventos_.salir();
}

// ---- timers ------------------------------------------------------------------------------

void TControladorCliente::tSyncTimer() {
    tSync_.setEnabled(false);
    // While a worker runs, bConecta is false and the timer is simply enabled again to check later.
    if (estado_.bConecta) iniciaWorker();
    else tSync_.setEnabled(true);
}

void TControladorCliente::tReconectaTimer() {
    tReconecta_.setEnabled(false);
    // The index only grows up to the last entry: with the default 2, 15 and 30 seconds, the first
    // tick moves to 15 s and every tick after the second waits 30 s.
    reintento_ = std::min(reintento_ + 1, tiempos_.reintentos.size() - 1);
    tReconecta_.setInterval(tiempos_.reintentos[reintento_]);
    // Once a load succeeded the tick does nothing but advance the wait.
    if (!estado_.cargado) CargaSistema();
}

void TControladorCliente::ActivaServicios() {
    if (cerrando_) return;
    const int existencias = ConfigCliente().existencias;
    if (existencias > 0)
        Log(" La búsqueda de existencias está activa cada " + std::to_string(existencias) + " segundos.");
    // A zero or negative interval in the settings turns the stock timer off.
    tExiste_.setEnabled(existencias > 0);
    tPurge_.setEnabled(true);
}

void TControladorCliente::tExisteTimer() {
    // Only one calculation at a time; a tick during one only updates the interval.
    if (!RepExistencias) {
        RepExistencias = true;
        try {
            existencias_ = std::make_unique<TCalcExistencias>(&log_);
            existencias_->inicia([this] { entrega([this] { FinExistencias(); }); });
        } catch (const std::exception& e) {
            // The flag is cleared so a failed start does not block the next tick.
            RepExistencias = false;
            Log(std::string("<> ") + e.what());
        }
    }
    const int existencias = ConfigCliente().existencias;
    if (existencias > 0) tExiste_.setInterval(std::chrono::seconds(existencias));
    else tExiste_.setEnabled(false);
}

// The next calculation comes `existencias` seconds after this one ended.
void TControladorCliente::FinExistencias() {
    RepExistencias = false;
    const int existencias = ConfigCliente().existencias;
    // The timer restarts from the calculation's end, so `existencias` seconds separate the end of
    // one run from the start of the next.
    tExiste_.setEnabled(false);
    if (existencias <= 0 || cerrando_) return;
    tExiste_.setInterval(std::chrono::seconds(existencias));
    tExiste_.setEnabled(true);
}

void TControladorCliente::tPurgeTimer() {
    tPurge_.setEnabled(false);
    // Only the first tick uses primerServicio; every later run waits `purga`.
    tPurge_.setInterval(tiempos_.purga);
    // A run under way enables the timer again when it ends.
    if (purga_ && !purga_->terminado()) return;
    try {
        purga_ = std::make_unique<TPurgeSync>(dm_.fbDB.fileName, &log_);
        purga_->inicia([this] {
            // The purge's end re-enables the timer unless the program is closing, which keeps runs
            // from overlapping.
            entrega([this] {
                if (!cerrando_) tPurge_.setEnabled(true);
            });
        });
    } catch (const std::exception& e) {
        Log("<> Ocurrió un error al depurar la cola de replicación: ");
        Log(std::string("<> ") + e.what());
    }
}

// ---- what the window shows ---------------------------------------------------------------

void TControladorCliente::CteMsg(const std::string& texto) {
    // Without a banner, an empty text is dropped, so clearing the banner adds no blank log line.
    if (eventos_.mensaje) eventos_.mensaje(texto);
    else if (!texto.empty()) Log(texto);
}

void TControladorCliente::avisaYRegistra(const std::string& texto) {
    if (eventos_.mensaje) eventos_.mensaje(texto);
    Log(texto);
}

void TControladorCliente::cambiaEstado(const std::function<void(EstadoControlador&)>& cambio) {
    const EstadoControlador antes = estado_;
    cambio(estado_);
    // The event fires only when some flag actually changed, by the defaulted comparison.
    if (estado_ != antes && eventos_.estado) eventos_.estado(estado_);
}

}  // namespace vx
