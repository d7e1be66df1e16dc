#pragma once
// One TLS connection over a non-blocking socket descriptor. Every call does
// what it can without waiting and says what it needs next (the socket
// readable or writable), so the owner waits with its own poll, time-outs
// and wake-up. Used by one thread only; closing from another thread shuts
// the descriptor, which ends any call here.
#include <cstddef>
#include <memory>
#include <string>

#include "link/tls/ContextoTls.h"

struct ssl_st;

namespace vx {

class CanalTls {
public:
    enum class Estado { Listo, QuiereLeer, QuiereEscribir, Cerrado, Fallo };
    struct Resultado {
        Estado estado;
        std::size_t bytes = 0;
    };

    CanalTls(std::shared_ptr<ContextoTls> contexto, int descriptor);
    ~CanalTls();
    CanalTls(const CanalTls&) = delete;
    CanalTls& operator=(const CanalTls&) = delete;

    Resultado saluda();
    Resultado lee(char* destino, std::size_t n);
    Resultado escribe(const char* origen, std::size_t n);
    // Whether data can be read now, without taking it (Listo when it can).
    Resultado asoma();
    // Decrypted bytes waiting inside OpenSSL.
    bool pendiente() const;
    // The SHA-256 fingerprint of the peer's certificate (empty when none).
    std::string huellaPar() const;
    // What went wrong in the last call that failed.
    const std::string& detalle() const { return detalle_; }

private:
    Resultado resultado(int r);

    std::shared_ptr<ContextoTls> contexto_;
    ssl_st* ssl_;
    std::string detalle_;
};

}  // namespace vx
