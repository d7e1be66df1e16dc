#pragma once
// Blocking TCP sockets with time-outs, a last-error code in the Winsock
// numbering, a status callback, and closing from another thread: cierra()
// wakes every blocked connect, read, send or accept at once. A connection
// may run over TLS (usaTls): the same calls then carry the bytes encrypted.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

#include "link/tls/CanalTls.h"

namespace vx {

class ErrorSocket : public std::runtime_error {
public:
    ErrorSocket(int codigo, const std::string& texto) : std::runtime_error(texto), codigo_(codigo) {}
    int codigo() const { return codigo_; }

private:
    int codigo_;
};

enum class RazonSocket { Conectado, Cerrado, Error };

// Wakes poll() from another thread (a non-blocking pipe).
class Despertador {
public:
    Despertador();
    ~Despertador();
    Despertador(const Despertador&) = delete;
    Despertador& operator=(const Despertador&) = delete;
    void despierta() noexcept;
    void vacia() noexcept;
    int descriptor() const { return leer_; }

private:
    int leer_ = -1;
    int escribir_ = -1;
};

class SocketTcp {
public:
    using Milisegundos = std::chrono::milliseconds;
    static constexpr std::size_t kLineaMaxima = 64 * 1024;

    SocketTcp();
    ~SocketTcp();
    SocketTcp(const SocketTcp&) = delete;
    SocketTcp& operator=(const SocketTcp&) = delete;

    // TLS for the next connection: on a client before conecta(), which then
    // runs the handshake and refuses a server whose certificate does not have
    // the fingerprint `huella`; on an accepted socket before abreTls().
    void usaTls(std::shared_ptr<ContextoTls> contexto, std::string huella = {});
    // The handshake of an accepted socket set up with usaTls (true at once
    // for a plain one); false with the error set on failure. Never throws.
    bool abreTls(Milisegundos espera);
    bool cifrado() const { return tls_ != nullptr; }
    // Why the secure link of this connection failed (empty when it did not);
    // kept after later calls, which only see the connection closed.
    std::string falloTls() const;

    // Resolves and connects; false with the error code set (and the status
    // callback told) on failure.
    bool conecta(const std::string& host, const std::string& puerto, Milisegundos espera = Milisegundos(120000));

    void envia(std::string_view bytes);
    // One line without its CR LF; a line longer than kLineaMaxima is an error.
    std::string leeLinea(Milisegundos espera);
    // Exactly n bytes.
    std::string leeBytes(std::size_t n, Milisegundos espera);
    // True when a byte arrives within the time (for short polls).
    bool esperaDatos(Milisegundos espera);

    // Errors raise ErrorSocket when on (the default); when off they only set
    // the error code and reads return what they have.
    void lanzaErrores(bool si) { lanza_ = si; }
    bool lanzaErrores() const { return lanza_; }
    int ultimoError() const { return error_; }
    std::string descripcionError() const;
    void limpiaError() { error_ = 0; }

    // Thread-safe: shuts the connection so that every blocked call returns.
    void cierra() noexcept;
    bool cerrado() const { return cerrado_; }
    std::string direccionRemota() const { return remota_; }
    // "host:port" of this end ("" when not connected).
    std::string direccionLocal() const;

    // Called on connection, on closing and on every error.
    std::function<void(RazonSocket, int codigo)> alCambiarEstado;

private:
    friend class ServidorTcp;
    explicit SocketTcp(int descriptor, std::string remota);
    // One step of a read or write that does not wait: the bytes moved, or the
    // events to wait for, or the error that ends the connection.
    struct Paso {
        std::size_t bytes = 0;
        short espera = 0;
        int error = 0;
    };
    int espera(short eventos, Milisegundos limite);
    void falla(int codigo, RazonSocket razon = RazonSocket::Error);
    bool fallaTls(std::string detalle);
    void notifica(RazonSocket r, int codigo);
    bool llenaBuffer(Milisegundos limite);
    Paso leeSinEsperar(char* destino, std::size_t n);
    Paso escribeSinEsperar(std::string_view bytes);
    Paso pasoTls(const CanalTls::Resultado& r);
    bool abandona();
    bool saludaTls(Milisegundos limite);
    bool huellaAceptada();
    bool esperaDatosTls(Milisegundos limite);

    std::atomic<int> fd_{-1};
    std::string buffer_;
    std::size_t inicio_ = 0;
    std::atomic<int> error_{0};
    std::atomic<bool> lanza_{true};
    std::atomic<bool> cerrado_{true};
    Despertador despertador_;
    std::string remota_;
    std::shared_ptr<ContextoTls> contextoTls_;
    std::string huellaEsperada_;
    std::unique_ptr<CanalTls> tls_;
    std::string detalleTls_;       // what failed, for descripcionError()
    bool primeraLectura_ = true;   // a plain link checks its first bytes for TLS
};

// A listening socket for the head-office server and the tests.
class ServidorTcp {
public:
    ServidorTcp() = default;
    ~ServidorTcp();
    ServidorTcp(const ServidorTcp&) = delete;
    ServidorTcp& operator=(const ServidorTcp&) = delete;

    // Listens on host:puerto ("0" picks a free port); throws ErrorSocket.
    void escucha(const std::string& host, const std::string& puerto);
    int puerto() const { return puerto_; }
    // The next connection, or null when closed or after the time.
    std::unique_ptr<SocketTcp> acepta(std::chrono::milliseconds espera);
    void cierra() noexcept;

private:
    int fd_ = -1;
    int puerto_ = 0;
    std::atomic<bool> cerrado_{false};
    Despertador despertador_;
};

}  // namespace vx
