#pragma once
// TClienteWorker: the thread that runs one replication connection from start
// to end. It connects, proves itself, announces its branch, serves the
// server's commands and starts passes at the configured interval until the
// connection ends; then it tears everything down and hands its final message
// to the end callback. A worker never reconnects: its owner starts a new one.
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/Bitacora.h"
#include "core/Secreto.h"
#include "link/Protocolo.h"
#include "link/Socket.h"
#include "link/TablaMemoria.h"

namespace vx {

class TTransport;
class TorbSQL;
class Trdata;

// How a connection ended. `MsgFin` is only ever a message (from the server or
// from here); `comando` is set only by the local update code, never from
// anything the server sent, and is the one thing the owner may run.
struct FinConexion {
    std::string MsgFin;
    std::optional<std::string> comando;
};

using TPFIN = std::function<void(TablaMemoria* DS, const FinConexion& fin)>;
using TpConfig = std::function<void()>;

struct TiemposWorker {
    std::chrono::milliseconds sondeo{1250};     // short poll of the connection loop
    int rondasPing = 55;                         // quiet rounds between keep-alives
    int pasesMaximos = 10;                       // after more passes the connection ends with "-Continua-"
    std::chrono::milliseconds conexion{120000};  // connect time-out
    std::chrono::milliseconds recepcion{120000}; // every blocking read
    // Seconds between passes; by default the "segundos" setting.
    std::function<int()> intervalo;
    // How old a queue mark must be before it is sent; by default the
    // "segundos_marca_segura" setting.
    std::optional<std::chrono::milliseconds> marcaSegura;
};

// Applies one received table of the server's list (the generic row apply for
// catalogue tables, a document family for the others). Returns -2 when the
// connection must end.
using Aplicador = std::function<int(TorbSQL& sql, int sucursal, int id, const std::string& nombre, TablaMemoria& datos)>;

class TClienteWorker {
public:
    TClienteWorker(std::string DBName, std::string ip, std::string puerto, char TipoConn, TPFIN pfin,
                   TpConfig pConfig, Bitacora* tLog, TiemposWorker tiempos = {});
    // Stops the thread (Termina) and waits for it.
    ~TClienteWorker();
    TClienteWorker(const TClienteWorker&) = delete;
    TClienteWorker& operator=(const TClienteWorker&) = delete;

    // Appliers by table id of the server's list; catalogue ids below 1000 and
    // 1004 use `aplicadorCatalogo`. Set them before `inicia`.
    static void registraAplicador(int id, Aplicador a);
    static void registraAplicadorCatalogo(Aplicador a);

    // Starts the thread.
    void inicia();
    // From any thread: marks the connection down and closes the socket so
    // every blocked read returns; the thread then ends on its own.
    void Termina();
    // From any thread: the next round of the connection loop starts a pass
    // (the "Replicar" action while connected).
    void replicaAhora() { primeraRep = true; }
    // The thread has ended.
    bool terminado() const { return terminado_; }
    int getSucursalID() const { return iSucursal; }

private:
    void Execute();
    void preparaTls();
    void informaErrorTls();
    void ejecutaPasos(int& paso);
    void errorGeneral(int paso, const std::exception& e);
    bool saludo();
    void finSaludo(const std::string& respuesta);
    int sucursalConfigurada();
    void anunciaSucursal();
    void cicloConexion();
    void despacha(const std::string& palabra);
    bool leeParametrosRevisados();
    void estatusServidor();
    void faseRecibe();
    bool cicloRecibe();
    bool recibeTabla(TablaMemoria& datos);
    void listaEnvio();
    void envia();
    bool enviaServida();
    bool lotesAvanzaron();
    void detalleTraspaso();
    void marcaEnviado(const std::string& palabra);
    bool enviaDocumentos(long long familia);
    void fin();
    // Phases the server orders outside a pass (Fases.cpp).
    void enviaConfiguracion();
    void actualizaPrograma();
    void actualizaBase();
    std::string rutaBase();
    void concilia(const std::string& palabra);
    void reencola(int familia);
    bool baseUsable();
    void desmonta();
    void alEstadoSocket(RazonSocket razon, int codigo);
    void Log(const std::string& texto);
    void CteMsg(const std::string& texto, Color color);
    bool debeSeguir() const { return FConectado && !terminar_; }

    // ---- as the connection was created
    std::string fip, fport;
    char tipoConexion;
    TPFIN fpfin;
    TpConfig fpCheckConfig;
    Bitacora* fThisLog;
    TiemposWorker tiempos_;

    // ---- state of the connection
    int iCuentaRep = 0;
    int iSucursal = -1;
    int isucursalMsp = -1;
    std::atomic<bool> FConectado{false};
    std::atomic<bool> replicando{false};
    std::atomic<bool> terminar_{false};
    std::atomic<bool> terminado_{false};
    std::atomic<bool> primeraRep{true};
    // The receive phase stopped because the server had more rows than it
    // sends at once: when the pass ends, the next one starts at once.
    bool masPendiente_ = false;
    // Head office sent new settings: the connection ends after the pass so
    // that the owner applies them (fpCheckConfig) while no worker runs.
    bool configuracionRecibida_ = false;
    // Tables whose send stopped at the batch limit in this pass, with the
    // mark head office had acknowledged for them right after it: when the
    // server acknowledges more, the next pass starts at once.
    std::map<int, int> lotesIncompletos_;
    FinConexion fin_;
    std::vector<std::string> Prm;
    protocolo::Saludo saludo_;  // the values of this connection's handshake
    Secreto clave_;             // the key it proved

    // ---- owned; freed by the thread's teardown
    std::unique_ptr<SocketTcp> fSocket;
    std::unique_ptr<TTransport> eTsp;
    std::unique_ptr<Trdata> dm;
    std::unique_ptr<TorbSQL> eSQL;
    std::unique_ptr<TablaMemoria> mTablas;
    std::thread hilo_;
};

}  // namespace vx
