/*
 * Relays one TCP connection at a time between a client and a loopback port, able to cut the link
 * after a set number of bytes and to alter one chunk in one direction. relevo resets the
 * per-connection state, takes any armed cut, and forwards with poll until either side closes, the
 * cut is reached or the object goes; pasa counts bytes per direction and applies the pending
 * alteration from alteraEn.
 */
#include "support/ProxyCorte.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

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

// One connection at a time: the worker opens one per pass.
ProxyCorte::ProxyCorte(int puertoDestino)
    : destino_(puertoDestino), escucha_("el relevo de pruebas", [this](int cliente) { relevo(cliente); }) {}

// fin_ goes first, so the relay loop leaves within its 100ms poll.
ProxyCorte::~ProxyCorte() {
    fin_ = true;
    escucha_.para();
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
    // A cut armed before the connection applies to it alone; -1 means none.
    long long restante = corte_.exchange(-1);
    altero_ = false;
    pasados_[0] = 0;
    pasados_[1] = 0;
    const int fds[2] = {cliente, servidor};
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
            std::size_t cuantos = static_cast<std::size_t>(n);
            // With 10 bytes left and 4096 received, 10 are forwarded and the link closes; 0 left
            // forwards nothing.
            if (restante >= 0 && static_cast<long long>(cuantos) >= restante) {
                cuantos = static_cast<std::size_t>(restante);
                cerrar = true;
                corto_ = true;
            }
            if (restante >= 0) restante -= static_cast<long long>(cuantos);
            relevados_ += cuantos;
            if (!pasa(i, fds, buffer, cuantos)) cerrar = true;
        }
        if (cerrar) break;
    }
    ::shutdown(servidor, SHUT_RDWR);
    ::shutdown(cliente, SHUT_RDWR);
    ::close(servidor);
}

void ProxyCorte::alteraEn(Sentido sentido, std::size_t posicion, std::string bytes, std::size_t tras) {
    std::lock_guard l(candado_);
    // Index 1 is the server, matching fds; the position counts bytes already sent that way, and
    // tras counts bytes that must first have gone the other way.
    siguiente_ = {sentido == Sentido::AlServidor ? 1 : 0, posicion, std::move(bytes), tras};
}

bool ProxyCorte::manda(int fd, const char* datos, std::size_t n) {
    for (std::size_t enviado = 0; enviado < n;) {
        // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE.
        const ssize_t m = ::send(fd, datos + enviado, n - enviado, MSG_NOSIGNAL);
        if (m <= 0) return false;
        enviado += static_cast<std::size_t>(m);
    }
    return true;
}

bool ProxyCorte::pasa(int i, const int (&fds)[2], char* buffer, std::size_t n) {
    const int destino = 1 - i;
    const std::size_t inicio = pasados_[destino];
    pasados_[destino] += n;
    Alteracion alteracion;
    {
        std::lock_guard l(candado_);
        // Fires on the first chunk that reaches past the position: with 100 bytes already sent, a
        // 50-byte chunk and position 120, byte 20 of the chunk is flipped.
        if (siguiente_.destino == destino && siguiente_.posicion < inicio + n && pasados_[i] >= siguiente_.tras)
            alteracion = std::exchange(siguiente_, {});
    }
    if (alteracion.destino == destino) {
        altero_ = true;
        if (alteracion.bytes.empty()) {
            // A position already passed flips the chunk's first byte; non-empty bytes are instead
            // sent ahead of the chunk.
            buffer[std::max(alteracion.posicion, inicio) - inicio] ^= 0x01;
        } else if (!manda(fds[destino], alteracion.bytes.data(), alteracion.bytes.size())) {
            return false;
        }
    }
    return manda(fds[destino], buffer, n);
}

}  // namespace vx::pruebas
