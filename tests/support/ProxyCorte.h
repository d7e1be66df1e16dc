#pragma once
// A TCP relay on loopback between a worker and the server that can cut the
// connection after a given number of relayed bytes (both directions
// counted together), to show what a link lost at any point leaves behind,
// or tamper with one direction as a man in the middle would.
#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "support/EscuchaLoopback.h"

namespace vx::pruebas {

class ProxyCorte {
public:
    // Relays to 127.0.0.1:`puertoDestino`; listens on a free loopback port.
    explicit ProxyCorte(int puertoDestino);
    ~ProxyCorte();
    ProxyCorte(const ProxyCorte&) = delete;
    ProxyCorte& operator=(const ProxyCorte&) = delete;

    std::string puerto() const { return std::to_string(escucha_.puerto()); }
    // The next connection is cut after `bytes` bytes (none: relayed whole).
    void cortaEn(std::optional<std::size_t> bytes) { corte_ = bytes ? static_cast<long long>(*bytes) : -1; }
    enum class Sentido { AlServidor, AlCliente };
    // The connection (the current one, or else the next) gets `bytes`
    // inserted before the first piece sent towards `sentido` that reaches
    // that direction's byte `posicion`, once at least `tras` bytes went the
    // other way; with no bytes, that byte is flipped.
    void alteraEn(Sentido sentido, std::size_t posicion, std::string bytes = {}, std::size_t tras = 0);
    // Bytes the current connection relayed towards `sentido`.
    std::size_t pasados(Sentido sentido) const { return pasados_[sentido == Sentido::AlServidor ? 1 : 0]; }
    // True when the last connection was tampered with.
    bool altero() const { return altero_; }
    // True when the last connection was cut.
    bool corto() const { return corto_; }
    // Bytes the last connection relayed.
    std::size_t relevados() const { return relevados_; }

private:
    struct Alteracion {
        int destino = -1;  // index of the receiving end: 0 client, 1 server
        std::size_t posicion = 0;
        std::string bytes;
        std::size_t tras = 0;
    };
    void relevo(int cliente);
    // Relays one piece read from end `i`; false when the link must end.
    bool pasa(int i, const int (&fds)[2], char* buffer, std::size_t n);
    static bool manda(int fd, const char* datos, std::size_t n);

    int destino_;
    std::atomic<long long> corte_{-1};
    std::atomic<bool> corto_{false};
    std::atomic<std::size_t> relevados_{0};
    std::atomic<bool> fin_{false};
    std::atomic<bool> altero_{false};
    std::mutex candado_;
    Alteracion siguiente_;
    std::atomic<std::size_t> pasados_[2] = {0, 0};
    // Last: its thread goes first.
    EscuchaLoopback escucha_;
};

}  // namespace vx::pruebas
