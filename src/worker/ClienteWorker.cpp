/*
 * Runs one client session on its own thread. It connects, with or without TLS, greets head office,
 * announces the branch, then polls the link and starts replication passes until told to stop or
 * the link drops. Termina sets the stop and link flags and closes the socket so blocked reads
 * return; the destructor calls it and then joins. baseUsable creates dm and eSQL lazily on the
 * worker thread, and desmonta tears them down. fin_.MsgFin carries the session's final message to
 * fpfin.
 */
#include "worker/ClienteWorker.h"
#include "worker/SaludoCliente.h"

#include <limits>
#include <mutex>

#include "core/EncdDecd_Vexlor.h"
#include "core/FechaHora.h"
#include "core/Texto.h"
#include "db/ConfigCliente.h"
#include "db/Trdata.h"
#include "db/Util.h"
#include "engine/TorbSQL.h"
#include "link/Protocolo.h"
#include "link/Transport.h"

namespace vx {

// The first argument is not used.
TClienteWorker::TClienteWorker(std::string, std::string ip, std::string puerto, char TipoConn, TPFIN pfin,
                               TpConfig pConfig, Bitacora* tLog, TiemposWorker tiempos)
    : fip(std::move(ip)),
      fport(std::move(puerto)),
      tipoConexion(TipoConn),
      fpfin(std::move(pfin)),
      fpCheckConfig(std::move(pConfig)),
      fThisLog(tLog),
      tiempos_(std::move(tiempos)),
      fSocket(std::make_unique<SocketTcp>()),
      mTablas(std::make_unique<TablaMemoria>("mTablas")) {
    // Without a given interval, each call reads the seconds again from the client settings, so a
    // changed setting counts on the next check.
    if (!tiempos_.intervalo) tiempos_.intervalo = [] { return ConfigCliente().segundos; };
    // Socket state changes come back through alEstadoSocket to clear the link flags.
    fSocket->alCambiarEstado = [this](RazonSocket r, int codigo) { alEstadoSocket(r, codigo); };
    eTsp = std::make_unique<TTransport>(*fSocket);
    eTsp->fThisLog = fThisLog;
    eTsp->tiempos.recepcion = tiempos_.recepcion;
}

TClienteWorker::~TClienteWorker() {
    Termina();
    if (hilo_.joinable()) hilo_.join();
}

// The thread uses `this`, so the worker must outlive it; the destructor joins it.
void TClienteWorker::inicia() { hilo_ = std::thread([this] { Execute(); }); }

void TClienteWorker::Termina() {
    terminar_ = true;
    FConectado = false;
    // The transport and the engine belong to the worker thread; their link
    // flags are atomic, and closing the socket wakes every blocked read.
    if (eTsp) eTsp->fConectado = false;
    if (eSQL) eSQL->fConectado = false;
    if (fSocket) fSocket->cierra();
}

void TClienteWorker::Log(const std::string& texto) { registra(fThisLog, texto); }

void TClienteWorker::CteMsg(const std::string& texto, Color color) {
    if (fThisLog) fThisLog->Estatus(texto, color);
}

void TClienteWorker::alEstadoSocket(RazonSocket razon, int codigo) {
    // Ignored on a successful connection, when the link is already down, or when the socket
    // reports no errors. A drop is logged only during a pass.
    if (razon == RazonSocket::Conectado || !FConectado || !fSocket->lanzaErrores()) return;
    if (replicando) Log("Desconectado: [" + std::to_string(codigo) + "]: " + fSocket->descripcionError());
    FConectado = false;
    replicando = false;
}

// ---- the thread ------------------------------------------------------------------

void TClienteWorker::Execute() {
    int paso = 0;
    try {
        // `paso` records the last step reached, for the error message.
        ejecutaPasos(paso);
    } catch (const std::exception& e) {
        errorGeneral(paso, e);
    }
    try {
        // Clears the status line and releases everything, whatever ended the steps; errors here
        // are dropped.
        CteMsg("", kColorNormal);
        desmonta();
    } catch (const std::exception&) {
    }
    terminado_ = true;
}

void TClienteWorker::ejecutaPasos(int& paso) {
    replicando = false;
    // Without an address or a port the session ends before any connection, with its message.
    if (fip.empty() || fport.empty()) {
        fin_.MsgFin = "Configure la dirección y puerto del servidor.";
        Log("<> " + fin_.MsgFin);
        FConectado = false;
        fpfin(nullptr, fin_);
        return;
    }
    paso = 4;
    try {
        Log("Conectando a: " + fip + ":" + fport + " - " + textoFechaHora(Reloj::now()));
        preparaTls();
        // A stop asked before connecting skips the connection and falls into the failure branch.
        if (!terminar_ && fSocket->conecta(fip, fport, tiempos_.conexion)) {
            paso = 5;
            Log("Conectado ");
            // A stop that came during the connect leaves the link marked down.
            FConectado = !terminar_;
            if (saludo()) {
                anunciaSucursal();
                // The key is wiped once the branch name's proof has been sent.
                clave_ = Secreto();  // needed no longer than the announcement
                cicloConexion();
                // The final message becomes "-Continua-" when the transport still has data
                // pending, when the passes exceeded pasesMaximos, or when head office sent new
                // settings.
                if (eTsp->pendiente() || iCuentaRep > tiempos_.pasesMaximos || configuracionRecibida_)
                    fin_.MsgFin = "-Continua-";
            }
            paso = 7;
            // FIN is sent only while the link is still up.
            if (FConectado) eTsp->enviaStr("FIN");
            informaErrorTls();
        } else {
            const int codigo = fSocket->ultimoError();
            fin_.MsgFin = fSocket->descripcionError();
            Log("  [" + std::to_string(codigo) + "]: " + fin_.MsgFin);
        }
    } catch (const std::exception& e) {
        // The session's steps end here; the closing steps still run.
        errorGeneral(paso, e);
    }
    // From step 8 on, errorGeneral no longer logs, so the closing lines run without error entries.
    paso = 8;
    Log("");
    Log("<i>Desconectado");
    // New settings are checked only after the link is closed.
    if (configuracionRecibida_ && fpCheckConfig) fpCheckConfig();
    fpfin(nullptr, fin_);
}

// TLS with the pinned fingerprint, unless the settings turn it off.
void TClienteWorker::preparaTls() {
    const TConfigCliente config = ConfigCliente();
    // Returns after setting TLS with the client context and the pinned fingerprint.
    if (config.tls) return fSocket->usaTls(ContextoTls::cliente(), config.huellaServidor);
    fSocket->usaTls(nullptr);
    Log("<> TLS está apagado en la configuración (tls=N): la conexión con el servidor no se cifra.");
}

// A secure link that failed (tampered bytes, a peer without TLS) ends the
// connection with its reason as the final message.
void TClienteWorker::informaErrorTls() {
    if (fSocket->falloTls().empty()) return;
    fin_.MsgFin = fSocket->falloTls();
    Log("<> " + fin_.MsgFin);
}

// An exception that ended the thread's steps: logged with its step (not in
// the closing steps), and the update transaction rolled back.
void TClienteWorker::errorGeneral(int paso, const std::exception& e) {
    // Errors in the closing steps (step 8) are not logged; the rollback is tried in every case and
    // its own failure is ignored.
    if (paso != 8) Log(" <> Error general (" + std::to_string(paso) + "): " + e.what());
    try {
        if (eSQL) eSQL->TRollback();
    } catch (const std::exception&) {
    }
}

// Everything the thread owns goes; safe to run more than once.
void TClienteWorker::desmonta() {
    // Flags first, then the engine before dm, whose database it uses; then the socket is closed
    // and fpfin told.
    FConectado = false;
    if (eTsp) eTsp->fConectado = false;
    if (eSQL) eSQL->fConectado = false;
    eSQL.reset();
    dm.reset();
    if (fSocket) fSocket->cierra();
    fpfin(nullptr, fin_);
}

// ---- the database on demand --------------------------------------------------------

bool TClienteWorker::baseUsable() {
    // Both objects are created once and kept while the session lasts. Only the connection is
    // retried on each call.
    if (!dm) dm = std::make_unique<Trdata>();
    if (!eSQL) {
        eSQL = std::make_unique<TorbSQL>(dm->fbDB, fSocket.get(), &dm->fbConfig, eTsp.get());
        eSQL->fThisLog = fThisLog;
        if (tiempos_.marcaSegura) eSQL->vigiaMarcas = VigiaMarcas(*tiempos_.marcaSegura);
    }
    if (dm->fbDB.connected()) return true;
    std::string msg;
    // Reports whether TorbSQL::Conectar opened the database; the message it fills is not used
    // here.
    return TorbSQL::Conectar(dm->fbDB, msg, false, true);
}

// ---- opening handshake ----------------------------------------------------------------

// The branch id of the settings tree; 0 when the database is not usable or it
// has none (head office then checks the shared password).
int TClienteWorker::sucursalConfigurada() {
    if (!baseUsable()) return 0;
    std::string sucursal;
    eSQL->Registro("", "", "", "Sucursal", sucursal, true);
    long long id = 0;
    // Only an integer from 1 to INT_MAX counts: "  12 " gives 12, while "0", "-3" or "abc" give 0.
    return esEntero(recorta(sucursal), id) && id > 0 && id <= std::numeric_limits<int>::max() ? static_cast<int>(id)
                                                                                              : 0;
}

// Greeting, challenge, proofs: see Protocolo.h.
bool TClienteWorker::saludo() {
    // The key comes from the database when it opens, otherwise from the settings file.
    clave_ = baseUsable() ? eSQL->ClaveAcceso() : TorbSQL::ClaveAccesoArchivo(fThisLog);
    const ResultadoSaludo r = saludaServidor(*eTsp, clave_, sucursalConfigurada(), Reloj::now());
    // The greeting is kept for the branch name's proof in anunciaSucursal.
    saludo_ = r.saludo;
    if (r.aceptado) {
        fin_.MsgFin.clear();
        return true;
    }
    finSaludo(r.rechazo);
    return false;
}

// The handshake failed: the peer's text is the final message.
void TClienteWorker::finSaludo(const std::string& texto) {
    const std::string respuesta = eTsp->textoPar(texto);
    fin_.MsgFin = respuesta;
    FConectado = false;
    // A rejected greeting also stops the thread, so no further steps run.
    terminar_ = true;
    Log(respuesta);
}

// ---- branch announcement --------------------------------------------------------------

void TClienteWorker::anunciaSucursal() {
    if (!baseUsable()) return;
    std::string almacenes, sucursal;
    // Only the exact value "Si" turns on all the warehouses.
    eSQL->Registro("", "Vexlor", "replicación", "usar_todos_los_almacenes", almacenes, true);
    eSQL->Registro("", "", "", "Sucursal", sucursal, true);
    long long id = 0;
    // A branch that is not an integer leaves the link down without announcing anything.
    if (!esEntero(recorta(sucursal), id)) {
        Log("Debe configurar una sucursal principal para esta base de datos.");
        FConectado = false;
        return;
    }
    eSQL->SucursalesLocales(almacenes == "Si");
    iSucursal = static_cast<int>(id);

    auto q = eSQL->creaQueryTemporal(true, "qSucursal");
    q->setSQL({"select nombre, estatus, sucursal_msp_id", "from orb_sync_sucursales", "where sucursal_id=:id"});
    q->param("id").setInt(iSucursal);
    q->exec();
    // A branch missing from orb_sync_sucursales is treated like an unconfigured one.
    if (q->eof()) {
        Log("Debe configurar una sucursal principal para esta base de datos.");
        FConectado = false;
        return;
    }
    const std::string nombre = q->field(0u).asString();
    const std::string estatus = q->field(1u).asString();
    // A null configured ERP branch counts as 0, which means any branch of type 'S'.
    const int mspConfigurada = q->field(2u).isNull() ? 0 : q->field(2u).asInt();
    q->close();
    if (estatus == "C") {
        Log("Sucursal: " + nombre + " (Concentra documentos)");
        // A branch with status "C" works without warehouses.
        eSQL->fUsarAlmacenes = false;
    } else {
        Log("Sucursal: " + nombre);
    }
    if (estatus == "I") Log("<> La sucursal " + nombre + " está inactiva.");
    Log("");

    // The HELLO fields: branch id, the encoded branch list, version, today's day number, the
    // client's identification, two empty fields, and the proof built from the key, the greeting
    // and the branch name.
    Prm = {std::to_string(iSucursal), codificaTexto(eSQL->SucursalesStr), TorbSQL::LeeVersion(),
           textoNumero(diaNumero(Reloj::now())), protocolo::kIdentificacionCliente, "", "",
           protocolo::pruebaNombreSucursal(clave_, saludo_, nombre)};
    eTsp->enviaStr("HELLO", Prm);
    eSQL->setOrigen(iSucursal);

    // -1 means no ERP branch. It stays -1 without a log line when SUCURSALES has no TIPO_ELEMENTO
    // column.
    isucursalMsp = -1;
    if (eSQL->ExisteCampo("SUCURSALES", "TIPO_ELEMENTO")) {
        auto m = eSQL->creaQueryTemporal(true, "qSucursalMsp");
        if (mspConfigurada < 1) {
            m->setSQL({"select first 1 sucursal_id, nombre", "from sucursales", "where tipo_elemento='S'"});
        } else {
            m->setSQL({"select first 1 sucursal_id, nombre", "from sucursales", "where tipo_elemento='S'",
                       "  and sucursal_id=:id"});
            m->param("id").setInt(mspConfigurada);
        }
        m->exec();
        if (!m->eof()) {
            Log("Sucursal MSP: " + m->field(1u).asString());
            isucursalMsp = m->field(0u).asInt();
        }
        // Neither a missing row nor an id below 1 is used; both leave -1 and a warning.
        if (isucursalMsp < 1) {
            isucursalMsp = -1;
            Log("<> No se encontró una sucursal para el Administrador de Sucursales de Microsip.");
        }
    }
    eSQL->iSucursalMsp = isucursalMsp;
    eTsp->setSucursal(iSucursal);
}

// ---- connection loop ----------------------------------------------------------------

void TClienteWorker::cicloConexion() {
    using Reloj = std::chrono::steady_clock;
    auto actividad = Reloj::now();
    long long ultimoInicio = -1;
    int silencio = 0;
    primeraRep = true;
    do {
        // Each read waits at most the poll time, so the loop sees the stop and link flags at least
        // once per poll.
        const std::string linea = eTsp->leeString(static_cast<int>(tiempos_.sondeo.count()));
        // A peer that closed the connection during a short poll is not an error
        // of the poll; the connection is over all the same.
        if (fSocket->cerrado()) FConectado = false;
        if (!linea.empty()) {
            despacha(linea);
            // PING lines do not count as activity, so pings alone never delay the next pass.
            if (linea != "PING") actividad = Reloj::now();
            silencio = 0;
        }
        // New settings from head office: no other pass before they apply.
        if (!replicando && configuracionRecibida_) break;
        // Seconds since the last activity, wrapped at 86400.
        const long long s = std::chrono::duration_cast<std::chrono::seconds>(Reloj::now() - actividad).count() % 86400;
        // The first round always starts a pass. Later passes start only when no pass is running,
        // once the idle seconds reach the interval, and never on a count equal to the previous
        // start's.
        const bool toca = primeraRep || (!replicando && s >= tiempos_.intervalo() && s != ultimoInicio);
        if (toca && !fSocket->cerrado()) {
            primeraRep = false;
            Log("Replicando <f>" + textoFechaHora(std::chrono::system_clock::now()));
            eTsp->enviaStr("LISTATB");
            // The pass runs from the request on: the connection never ends
            // between the request and the server's list.
            replicando = true;
            // Activity restarts from the request, so the interval is counted from each pass's
            // start or from the last line received.
            ultimoInicio = s;
            actividad = Reloj::now();
            silencio = 0;
            ++iCuentaRep;
        } else {
            ++silencio;
            // With rondasPing 5, PING goes out on the 5th, 10th, ... quiet round since the last
            // line or pass.
            if (silencio % tiempos_.rondasPing == 0) eTsp->enviaStr("PING");
            // When no pass is running and passes exceed pasesMaximos, the loop ends and the final
            // message becomes "-Continua-".
            if (!replicando && iCuentaRep > tiempos_.pasesMaximos) break;
        }
    } while (!terminar_ && FConectado);
}

}  // namespace vx
