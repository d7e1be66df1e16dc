/*
 * Listens on a free loopback port and serves connections one at a time on its own thread until
 * para is called.
 */
#include "support/EscuchaLoopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace vx::pruebas {

EscuchaLoopback::EscuchaLoopback(const std::string& quien, std::function<void(int)> atiende)
    : atiende_(std::move(atiende)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The port stays zero; getsockname below reads back the port the system assigned.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &largo) != 0) {
        if (fd_ >= 0) ::close(fd_);
        throw std::runtime_error(quien + " no pudo escuchar");
    }
    puerto_ = ntohs(a.sin_port);
    // Started last, so the thread only runs on a socket that is already listening.
    hilo_ = std::thread([this] { acepta(); });
}

void EscuchaLoopback::para() {
    // The exchange makes para idempotent, so the destructor's call after an explicit one does
    // nothing.
    if (fin_.exchange(true)) return;
    ::shutdown(fd_, SHUT_RDWR);
    hilo_.join();
    ::close(fd_);
}

void EscuchaLoopback::acepta() {
    while (!fin_) {
        pollfd p{fd_, POLLIN, 0};
        // The 100 ms poll limits how long the thread takes to notice fin_.
        if (::poll(&p, 1, 100) <= 0) continue;
        const int cliente = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (cliente < 0) continue;
        atiende_(cliente);
        ::close(cliente);
    }
}

}  // namespace vx::pruebas
