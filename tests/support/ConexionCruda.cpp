/*
 * Opens a TCP client socket pinned to a chosen local address, sends raw bytes and reads until the
 * peer closes. The constructor binds and connects at once and records only whether both worked;
 * the other methods use the descriptor directly.
 */
#include "support/ConexionCruda.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace vx::pruebas {

ConexionCruda::ConexionCruda(const std::string& origen, int puerto) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    // The port stays zero, so the kernel picks a free source port on the chosen address.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, origen.c_str(), &local.sin_addr);
    sockaddr_in destino{};
    destino.sin_family = AF_INET;
    destino.sin_port = htons(static_cast<std::uint16_t>(puerto));
    ::inet_pton(AF_INET, "127.0.0.1", &destino.sin_addr);
    // Short-circuits: nothing after a failed step is tried, and any failure leaves conectada_
    // false.
    conectada_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                 ::connect(fd_, reinterpret_cast<sockaddr*>(&destino), sizeof destino) == 0;
}

ConexionCruda::~ConexionCruda() {
    if (fd_ >= 0) ::close(fd_);
}

void ConexionCruda::envia(const std::string& bytes) {
    for (std::size_t hecho = 0; hecho < bytes.size();) {
        // MSG_NOSIGNAL stops a peer that has already closed from raising SIGPIPE; on that error
        // the loop just stops and leaves the rest unsent.
        const ssize_t n = ::send(fd_, bytes.data() + hecho, bytes.size() - hecho, MSG_NOSIGNAL);
        if (n <= 0) return;
        hecho += static_cast<std::size_t>(n);
    }
}

std::string ConexionCruda::hastaElCierre() {
    // The timeout applies to each recv, so reading ends after 30 s without data, not 30 s in
    // total.
    timeval espera{30, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &espera, sizeof espera);
    std::string r;
    char b[4096];
    for (ssize_t n; (n = ::recv(fd_, b, sizeof b, 0)) > 0;) r.append(b, static_cast<std::size_t>(n));
    return r;
}

}  // namespace vx::pruebas
