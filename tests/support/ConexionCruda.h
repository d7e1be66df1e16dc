#pragma once
// A plain TCP connection to a loopback server from a chosen loopback address
// (127.0.0.x), so that a test can play several remote addresses and send
// whatever bytes it likes.
#include <string>

namespace vx::pruebas {

class ConexionCruda {
public:
    ConexionCruda(const std::string& origen, int puerto);
    ~ConexionCruda();
    ConexionCruda(const ConexionCruda&) = delete;
    ConexionCruda& operator=(const ConexionCruda&) = delete;
    bool conectada() const { return conectada_; }
    void envia(const std::string& bytes);
    // Everything until the server closes (at most 30 s of silence).
    std::string hastaElCierre();

private:
    int fd_;
    bool conectada_ = false;
};

}  // namespace vx::pruebas
