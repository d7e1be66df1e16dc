#pragma once
// A head-office end driven by a script, for the conversations the real server
// does not hold: it accepts one connection on loopback over TLS (the client
// pins its certificate while it lives), runs the script over a TTransport
// and closes.
#include <functional>
#include <string>
#include <thread>

#include "link/Socket.h"
#include "link/Transport.h"
#include "support/CertificadoPrueba.h"
#include "worker/ClienteWorker.h"

namespace vx::pruebas {

class PeerGuionado {
public:
    explicit PeerGuionado(std::function<void(TTransport&)> guion);
    // Waits for the script to end.
    ~PeerGuionado();
    PeerGuionado(const PeerGuionado&) = delete;
    PeerGuionado& operator=(const PeerGuionado&) = delete;
    std::string puerto() const { return std::to_string(escucha_.puerto()); }

private:
    EnlacePrueba enlace_;
    ServidorTcp escucha_;
    std::thread hilo_;
};

// Answers the opening handshake correctly for `password`.
void contestaSaludo(TTransport& t, const std::string& password);

// A worker's timings for tests: quick polls and keep-alives, no pass from
// the interval, no wait for the queue's watermark.
TiemposWorker tiemposCortos();

}  // namespace vx::pruebas
