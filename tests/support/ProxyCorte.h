#pragma once
// A TCP relay on loopback between a worker and the server that can cut the
// connection after a given number of relayed bytes (both directions
// counted together), to show what a link lost at any point leaves behind.
#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <thread>

namespace vx::pruebas {

class ProxyCorte {
public:
    // Relays to 127.0.0.1:`puertoDestino`; listens on a free loopback port.
    explicit ProxyCorte(int puertoDestino);
    ~ProxyCorte();
    ProxyCorte(const ProxyCorte&) = delete;
    ProxyCorte& operator=(const ProxyCorte&) = delete;

    std::string puerto() const { return std::to_string(puerto_); }
    // The next connection is cut after `bytes` bytes (none: relayed whole).
    void cortaEn(std::optional<std::size_t> bytes) { corte_ = bytes ? static_cast<long long>(*bytes) : -1; }
    // True when the last connection was cut.
    bool corto() const { return corto_; }
    // Bytes the last connection relayed.
    std::size_t relevados() const { return relevados_; }

private:
    void acepta();
    void relevo(int cliente);

    int escucha_ = -1;
    int puerto_ = 0;
    int destino_;
    std::atomic<long long> corte_{-1};
    std::atomic<bool> corto_{false};
    std::atomic<std::size_t> relevados_{0};
    std::atomic<bool> fin_{false};
    std::thread hilo_;
};

}  // namespace vx::pruebas
