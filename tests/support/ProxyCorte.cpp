#include "support/ProxyCorte.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace vx::pruebas {
namespace {

sockaddr_in loopback(int puerto) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(puerto));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

}  // namespace

ProxyCorte::ProxyCorte(int puertoDestino) : destino_(puertoDestino) {
    escucha_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    socklen_t largo = sizeof a;
    if (escucha_ < 0 || ::bind(escucha_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(escucha_, 8) != 0 || ::getsockname(escucha_, reinterpret_cast<sockaddr*>(&a), &largo) != 0)
        throw std::runtime_error("el relevo de pruebas no pudo escuchar");
    puerto_ = ntohs(a.sin_port);
    hilo_ = std::thread([this] { acepta(); });
}

ProxyCorte::~ProxyCorte() {
    fin_ = true;
    ::shutdown(escucha_, SHUT_RDWR);
    ::close(escucha_);
    hilo_.join();
}

// One connection at a time: the worker opens one per pass.
void ProxyCorte::acepta() {
    while (!fin_) {
        pollfd p{escucha_, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const int cliente = ::accept(escucha_, nullptr, nullptr);
        if (cliente < 0) continue;
        relevo(cliente);
        ::close(cliente);
    }
}

void ProxyCorte::relevo(int cliente) {
    corto_ = false;
    relevados_ = 0;
    const int servidor = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(destino_);
    if (servidor < 0 || ::connect(servidor, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (servidor >= 0) ::close(servidor);
        return;
    }
    long long restante = corte_.exchange(-1);
    pollfd p[2] = {{cliente, POLLIN, 0}, {servidor, POLLIN, 0}};
    char buffer[4096];
    while (!fin_) {
        if (::poll(p, 2, 100) <= 0) continue;
        bool cerrar = false;
        for (int i = 0; i < 2 && !cerrar; ++i) {
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::recv(p[i].fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                cerrar = true;
                break;
            }
            std::size_t pasa = static_cast<std::size_t>(n);
            if (restante >= 0 && static_cast<long long>(pasa) >= restante) {
                pasa = static_cast<std::size_t>(restante);
                cerrar = true;
                corto_ = true;
            }
            if (restante >= 0) restante -= static_cast<long long>(pasa);
            relevados_ += pasa;
            for (std::size_t enviado = 0; enviado < pasa;) {
                const ssize_t m = ::send(p[1 - i].fd, buffer + enviado, pasa - enviado, MSG_NOSIGNAL);
                if (m <= 0) {
                    cerrar = true;
                    break;
                }
                enviado += static_cast<std::size_t>(m);
            }
        }
        if (cerrar) break;
    }
    ::shutdown(servidor, SHUT_RDWR);
    ::shutdown(cliente, SHUT_RDWR);
    ::close(servidor);
}

}  // namespace vx::pruebas
