#pragma once
// A test server's listening side: a TCP socket on a free loopback port and
// the thread that accepts one connection at a time and hands it to
// `atiende` (the connection is closed when it returns).
#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace vx::pruebas {

class EscuchaLoopback {
public:
    // Throws std::runtime_error naming `quien` when it cannot listen.
    EscuchaLoopback(const std::string& quien, std::function<void(int)> atiende);
    ~EscuchaLoopback() { para(); }
    EscuchaLoopback(const EscuchaLoopback&) = delete;
    EscuchaLoopback& operator=(const EscuchaLoopback&) = delete;

    int puerto() const { return puerto_; }
    // Stops accepting and waits for the connection being served.
    void para();

private:
    void acepta();

    std::function<void(int)> atiende_;
    int fd_ = -1;
    int puerto_ = 0;
    std::atomic<bool> fin_{false};
    std::thread hilo_;
};

}  // namespace vx::pruebas
