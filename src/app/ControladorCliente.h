#pragma once
// TControladorCliente: what the client's main window does, without a window.
// It loads the system (settings file, ERP connection, company and
// configuration databases, structure check with the automatic upgrade after
// a program update, settings record, principal branch), starts the
// replication worker again and again on its timers, runs the purge and the
// stock calculation on theirs, and stops cleanly.
//
// Everything runs on the scheduler's thread. The actions may be called from
// any thread (they are queued); the worker and the maintenance threads hand
// their ends over as queued tasks and never wait for the controller. The
// desktop window shows what the events report and calls the actions; the
// headless program logs the banner text instead.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Planificador.h"
#include "core/Bitacora.h"
#include "core/Secreto.h"
#include "db/Trdata.h"
#include "services/CalcExistCliente.h"
#include "services/PurgeSyncCliente.h"
#include "worker/ClienteWorker.h"

namespace vx {

struct TiemposControlador {
    std::chrono::milliseconds primeraConexion{3000};  // tSync: the first worker after a successful load
    std::chrono::milliseconds continua{500};          // tSync: the next worker after "-Continua-"
    // tReconecta: the waits before each new load when the database server
    // was unreachable; the last one repeats.
    std::vector<std::chrono::milliseconds> reintentos{std::chrono::seconds(2), std::chrono::seconds(15),
                                                      std::chrono::seconds(30)};
    std::chrono::milliseconds primerServicio{1000};  // first tick of tExiste and tPurge after a load
    std::chrono::milliseconds purga{std::chrono::hours(12)};  // between purge runs
    std::chrono::milliseconds esperaCierre{500};     // for the threads to end when closing
    std::chrono::milliseconds esperaReinicio{1000};  // after an automatic upgrade, before the program starts again
    TiemposWorker worker;                            // the worker's own timings
};

// What the window shows: the configuration-loaded flag, whether a worker
// runs, and which of the buttons "Conectar", "Replicar", "Desconectar" and
// "Herramientas" are enabled.
struct EstadoControlador {
    bool cargado = false;
    bool conectado = false;
    bool bConecta = true, bDoVexlor = true, bStop = true, bTools = true;
    bool operator==(const EstadoControlador&) const = default;
};

struct EventosControlador {
    // The status banner's text; without it non-empty texts go to the log.
    std::function<void(const std::string&)> mensaje;
    std::function<void(const EstadoControlador&)> estado;
    // After each load that read the settings: the window's caption and the
    // tray icon's hint, both naming the company.
    std::function<void(const std::string& titulo, const std::string& indicacion)> titulos;
    // The first successful load of this run: the tray icon appears; with
    // `ocultar` (no load of this run failed before it) the window hides
    // itself in the tray.
    std::function<void(bool ocultar)> primeraCarga;
    // After an automatic upgrade: arranges for the program to start again
    // once it has ended; false when it cannot.
    std::function<bool()> reinicia;
    // Ends the program; by default the scheduler stops.
    std::function<void()> salir;
};

class TControladorCliente {
public:
    TControladorCliente(TPlanificador& planificador, Bitacora& log, EventosControlador eventos = {},
                        TiemposControlador tiempos = {});
    // Stops and waits for every thread; call `cierra` first.
    ~TControladorCliente();
    TControladorCliente(const TControladorCliente&) = delete;
    TControladorCliente& operator=(const TControladorCliente&) = delete;

    // ---- actions, from any thread (queued for the scheduler's thread)
    void inicia();        // the first load, then "- Listo -"
    void recarga();       // the load again (after the configuration windows)
    void conecta();       // "Conectar"
    void replicaAhora();  // "Replicar": the running worker starts a pass at its next round
    void desconecta();    // "Desconectar"
    // Around the configuration windows: the database retries wait until
    // `reanudaReconexion` puts them back as they were.
    void pausaReconexion();
    void reanudaReconexion();
    // The update window's build is ready: its restart command is started
    // (only a program of the program's folder) and the program ends.
    void actualizaPrograma(std::string comando);

    // Any thread: whether the company database is open, and its file.
    bool empresaConectada() const { return empresaConectada_; }
    // Any thread: the marker file "always_show" keeps the window in view.
    static bool siempreVisible();
    // Where the program's update helper must be for its command to run; by
    // default the folder of the executable.
    void fijaCarpetaPrograma(std::filesystem::path carpeta) { carpetaPrograma_ = std::move(carpeta); }

    // On the scheduler's thread, when the program ends: timers off, the
    // worker told to end (Termina), then what the threads hand over is run
    // until they have all ended or `esperaCierre` passed. True when they all
    // ended; otherwise the owner must end the process without destroying
    // the controller, since a running thread is never aborted.
    bool cierra();

    // ---- on the scheduler's thread
    void CargaSistema();
    // The worker's end: the next worker after "-Continua-" or after the
    // reconnection wait; a command from the local update path is started once
    // and the program ends. The message text is never run.
    void FinConexion(TablaMemoria* DS, const vx::FinConexion& fin);
    void ActivaServicios();

    const EstadoControlador& estado() const { return estado_; }
    const std::string& empresa() const { return empresa_; }
    const TTemporizador& tSync() const { return tSync_; }
    const TTemporizador& tReconecta() const { return tReconecta_; }
    const TTemporizador& tExiste() const { return tExiste_; }
    const TTemporizador& tPurge() const { return tPurge_; }

private:
    bool AbreEmpresa();
    bool estructuraLista(int& paso);
    void concluyeCarga(int& paso);
    bool actualizaConRelevo();
    bool ActualizaBase(const Secreto& password);
    void cargaAjustes();
    bool sucursalPrincipal(int& paso);
    void iniciaWorker();
    void terminaWorker();
    void ejecutaComando(const std::string& comando);
    bool comandoLocal(const std::vector<std::string>& argumentos) const;
    // Starts the update command when it is local; false (logged) when refused.
    bool iniciaActualizacion(const std::string& comando);
    void reiniciaPrograma();
    void tSyncTimer();
    void tReconectaTimer();
    void tExisteTimer();
    void tPurgeTimer();
    void FinExistencias();
    bool hilosTerminados() const;
    void recogeWorkers();

    void CteMsg(const std::string& texto);
    // A text for the banner and the log (logged once when there is no banner).
    void avisaYRegistra(const std::string& texto);
    void Log(const std::string& texto) { log_.Log(texto); }
    void cambiaEstado(const std::function<void(EstadoControlador&)>& cambio);
    // From any thread: `tarea` runs on the scheduler's thread, unless the
    // controller is gone by then.
    void entrega(TPlanificador::Tarea tarea);

    TPlanificador& planificador_;
    Bitacora& log_;
    EventosControlador eventos_;
    TiemposControlador tiempos_;
    std::shared_ptr<int> vida_ = std::make_shared<int>(0);

    Trdata dm_;
    EstadoControlador estado_;
    std::string empresa_;
    int puertoArchivo_ = 0;
    std::size_t reintento_ = 0;
    bool ocultaAlCargar_ = true;  // no load of this run has failed or succeeded yet
    bool cargadoAntes_ = false;   // a load of this run has succeeded
    bool RepExistencias = false;
    bool esFin = false;
    bool cerrando_ = false;
    std::atomic<bool> empresaConectada_{false};
    bool reconexionPausada_ = false, reconexionActiva_ = false;
    std::filesystem::path carpetaPrograma_;

    TTemporizador tSync_, tReconecta_, tExiste_, tPurge_, tReinicio_;

    int generacion_ = 0;  // of the current worker; the ends of older ones are not news
    std::unique_ptr<TClienteWorker> TT;
    std::vector<std::unique_ptr<TClienteWorker>> anteriores_;  // ended, their threads finishing
    std::unique_ptr<TPurgeSync> purga_;
    std::unique_ptr<TCalcExistencias> existencias_;
};

}  // namespace vx
