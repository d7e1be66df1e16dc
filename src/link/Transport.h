#pragma once
// TTransport: one TCP conversation with the replication server in lines,
// compressed and scrambled parameter blocks, and datasets. It keeps the flag
// that tells whether the link is usable; while it is false every send does
// nothing and every read returns empty, so the loops above end quietly.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/Bitacora.h"
#include "link/RComps.h"
#include "link/Socket.h"
#include "link/TablaMemoria.h"

namespace vx {

namespace fb {
class Statement;
}

class OrbTransportException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A dataset that arrived whole and in step, with a value that does not read
// (a number or a date that does not parse): only that table fails, the link
// stays up.
class ErrorValorDatos : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bounds against a peer that announces absurd lengths or counts. Going over
// one takes the link down with a log line; `previos()` are the much tighter
// bounds of the greeting and the announcement, before the peer has proved
// anything, which keep what a connection can cost to a few kilobytes.
struct LimitesTransporte {
    std::size_t bloqueParametros = 4u << 20;  // encoded parameter block
    std::size_t textoParametros = 16u << 20;  // decoded parameter text
    std::size_t lineasParametros = 100000;    // lines of one parameter block
    std::size_t bloqueDatos = 64u << 20;      // compressed dataset block
    std::size_t textoDatos = 64u << 20;       // one block's dataset text
    std::size_t totalDatos = 512u << 20;      // text of all the blocks of one dataset
    int pingsSeguidos = 1000;                 // "PING" lines in a row while waiting for data
    std::size_t textoMensaje = 4096;          // what is logged of one "MSG" or "ERROR" line

    static LimitesTransporte previos() {
        LimitesTransporte l;
        l.bloqueParametros = 1024;
        l.textoParametros = 2048;
        l.lineasParametros = 16;
        l.bloqueDatos = l.textoDatos = l.totalDatos = 1024;
        l.pingsSeguidos = 0;
        return l;
    }
};

struct TiemposTransporte {
    std::chrono::milliseconds recepcion{120000};  // every blocking read
    std::chrono::milliseconds pingConsulta{4000};  // keep-alive while a statement runs
    std::chrono::milliseconds limiteConsulta{120000};  // "Firebird query timeout"
    std::chrono::milliseconds progreso{2000};  // progress lines while sending rows
};

class TTransport {
public:
    explicit TTransport(SocketTcp& socket);
    ~TTransport();
    TTransport(const TTransport&) = delete;
    TTransport& operator=(const TTransport&) = delete;

    // ---- state
    std::int32_t ttCount = 0;
    std::string Tabla;  // table being received (log texts only)
    Bitacora* fThisLog = nullptr;
    std::atomic<bool> fConectado{true};
    std::int32_t Sucursal() const { return sucursal_; }
    void setSucursal(std::int32_t s) { sucursal_ = s; }
    bool ConfirmarTCP() const { return confirmar_; }
    void setConfirmarTCP(bool c) { confirmar_ = c; }
    // Set when the last dataset received ended with "ZZ" (the sender stopped
    // at its row limit and has more).
    bool pendiente() const { return pendiente_; }
    void setPendiente(bool p) { pendiente_ = p; }
    // Set when the last dataset sent ended with "ZZ" (this side stopped at
    // its row limit and has more).
    bool envioIncompleto() const { return envioIncompleto_; }
    LimitesTransporte limites;
    TiemposTransporte tiempos;
    SocketTcp& socket() { return socket_; }

    // ---- sending
    void enviaStr(const std::string& palabra);
    // The word and its parameter block (even for an empty list); the list is emptied.
    void enviaStr(const std::string& palabra, std::vector<std::string>& parametros);
    void enviaMsg(const std::string& texto, bool registrar);
    void enviaError(const std::string& mensaje);
    void enviaMax(std::int64_t sucursal, std::int64_t tabla, std::int64_t maximo, std::int64_t filas);
    void enviaMaxTrasp(std::int64_t sucursal, std::int64_t tabla, const std::string& folio, std::int64_t maximo,
                       std::int64_t filas);
    void enviaSolicitud(const std::string& id, const std::string& tabla, const std::string& dato,
                        const std::string& tipo);

    // ---- receiving
    // One line; 0 uses the receive time-out and reports errors to the socket's
    // owner, a positive value is a short poll that is not an error when silent.
    std::string leeString(int localtimeOut = 0);
    std::string leeParams();
    std::vector<std::string> leeListaParams();  // leeParams split into lines
    std::string leeMsg();
    // Peer text fit for the log: control characters replaced, at most
    // limites.textoMensaje bytes.
    std::string textoPar(std::string_view texto) const;
    // How many times a peer went over a bound on this link.
    int excesos() const { return excesos_; }
    std::int32_t LeeInt();
    bool checkError();
    void Log(const std::string& texto);
    // Marks the link down and shuts the socket.
    void cae();

    // ---- datasets
    // `alEnviar` sees each row that goes out (rows the origin filter leaves out do not).
    std::size_t enviaQuery(fb::Statement* q, int colInicio, int limite, bool esCatalogo,
                           const std::function<void(fb::Statement&)>& alEnviar = {});
    bool enviaDataSet(TablaMemoria& tabla, int colInicio, int limite);
    // Sends one block of dataset text (bytes in the wire's code page; emptied).
    void enviaData(std::string& datos, const std::string& strCC, bool confirmar);
    // Throws OrbTransportException (the link is down) when the framing fails,
    // ErrorValorDatos (the link stays up, the table is left closed) when a
    // value of a whole dataset does not read.
    void recibeDataSet(TablaMemoria& tabla, bool clearFields, bool addID);
    void OpenQuery(fb::Statement& q, bool conTimeOut, const std::string& nombre = {});
    void DebugQuery(fb::Statement& q, const std::string& nota);

    // ---- the store of received tables
    std::vector<std::unique_ptr<TRTabla>> RTablas;
    std::vector<std::unique_ptr<TablaMemoria>> RTablasDyn;
    TRTabla& RCreaTabla(const std::string& nombre);
    void RTablasRecibe();
    void RTablasRecibeDinamico();
    std::int32_t RTablasGuardaSesion();
    void RTablasRestaura(std::int32_t sesion);
    void RTablasClear(bool todas);
    void RTablasDynClear();

private:
    void enviaBloqueParametros(std::string& salida, const std::vector<std::string>& parametros);
    std::string leeLineaDatos();
    std::string leeBloque(std::size_t& largo);
    std::string inflaBloque(const std::string& comprimido);
    std::string leeNoPing();
    // A peer went over a bound: logs it, counts it and takes the link down.
    void excede(const std::string& que);
    void envioDatosFallido(int paso, const std::exception& e, fb::Statement* q);
    void registraFalloRecepcion(int paso, TablaMemoria& tabla, const std::string& error);

    SocketTcp& socket_;
    std::int32_t sucursal_ = -1;
    bool confirmar_ = false;
    bool pendiente_ = false;
    bool envioIncompleto_ = false;
    int excesos_ = 0;
};

}  // namespace vx
