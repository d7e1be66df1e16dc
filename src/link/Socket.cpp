#include "link/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "db/Util.h"
#include "link/CodigosSocket.h"

namespace vx {
namespace {

constexpr int kCerradoLocal = 10053;  // the connection was closed here

void noBloqueante(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK); }

struct Direcciones {
    addrinfo* lista = nullptr;
    ~Direcciones() {
        if (lista) ::freeaddrinfo(lista);
    }
};

std::string textoDireccion(const sockaddr* sa) {
    char host[NI_MAXHOST] = "", serv[NI_MAXSERV] = "";
    ::getnameinfo(sa, sa->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in), host, sizeof host, serv,
                  sizeof serv, NI_NUMERICHOST | NI_NUMERICSERV);
    return std::string(host) + ":" + serv;
}

}  // namespace

Despertador::Despertador() {
    int p[2];
    if (::pipe(p) == 0) {
        leer_ = p[0];
        escribir_ = p[1];
        noBloqueante(leer_);
        noBloqueante(escribir_);
        ::fcntl(leer_, F_SETFD, FD_CLOEXEC);
        ::fcntl(escribir_, F_SETFD, FD_CLOEXEC);
    }
}

Despertador::~Despertador() {
    if (leer_ >= 0) ::close(leer_);
    if (escribir_ >= 0) ::close(escribir_);
}

void Despertador::vacia() noexcept {
    char b[64];
    while (leer_ >= 0 && ::read(leer_, b, sizeof b) > 0) {
    }
}

void Despertador::despierta() noexcept {
    const char c = 1;
    if (escribir_ >= 0) [[maybe_unused]] auto r = ::write(escribir_, &c, 1);
}

SocketTcp::SocketTcp() = default;

SocketTcp::SocketTcp(int descriptor, std::string remota) : fd_(descriptor), remota_(std::move(remota)) {
    noBloqueante(fd_);
    const int uno = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &uno, sizeof uno);
    cerrado_ = false;
}

SocketTcp::~SocketTcp() {
    if (fd_ >= 0) ::close(fd_);
}

std::string SocketTcp::descripcionError() const { return TextoErrorSocket(error_); }

void SocketTcp::notifica(RazonSocket r, int codigo) {
    if (alCambiarEstado) alCambiarEstado(r, codigo);
}

void SocketTcp::falla(int codigo, RazonSocket razon) {
    error_ = codigo;
    notifica(razon, codigo);
    if (lanza_) throw ErrorSocket(codigo, TextoErrorSocket(codigo));
}

// Waits for the events or the time; returns 1 when ready, 0 on time-out, -1
// when closed here, -2 on an error of the descriptor.
int SocketTcp::espera(short eventos, Milisegundos limite) {
    const auto fin = std::chrono::steady_clock::now() + limite;
    while (true) {
        if (cerrado_) return -1;
        pollfd p[2] = {{fd_, eventos, 0}, {despertador_.descriptor(), POLLIN, 0}};
        const auto resta = std::chrono::duration_cast<Milisegundos>(fin - std::chrono::steady_clock::now());
        const int r = ::poll(p, 2, static_cast<int>(std::max<long long>(0, resta.count())));
        if (r < 0 && errno == EINTR) continue;
        if (cerrado_ || (p[1].revents & POLLIN)) return -1;
        if (r == 0) return 0;
        if (p[0].revents & (POLLERR | POLLNVAL) && !(p[0].revents & (POLLIN | POLLOUT))) return -2;
        return 1;
    }
}

bool SocketTcp::conecta(const std::string& host, const std::string& puerto, Milisegundos limite) {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    error_ = 0;
    buffer_.clear();
    inicio_ = 0;
    despertador_.vacia();
    cerrado_ = false;
    addrinfo pista{};
    pista.ai_family = AF_UNSPEC;
    pista.ai_socktype = SOCK_STREAM;
    Direcciones d;
    if (const int r = ::getaddrinfo(host.c_str(), puerto.c_str(), &pista, &d.lista); r != 0) {
        error_ = codigoWinsockResolver(r, errno);
        cerrado_ = true;
        notifica(RazonSocket::Error, error_);
        return false;
    }
    int codigo = kWsaConnRefused;
    for (addrinfo* a = d.lista; a; a = a->ai_next) {
        fd_ = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd_ < 0) {
            codigo = codigoWinsock(errno);
            continue;
        }
        noBloqueante(fd_);
        if (cerrado_) ::shutdown(fd_, SHUT_RDWR);  // closed while resolving
        if (::connect(fd_, a->ai_addr, a->ai_addrlen) == 0 || errno == EINPROGRESS) {
            const int listo = espera(POLLOUT, limite);
            int err = 0;
            socklen_t largo = sizeof err;
            if (listo == 1 && ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &largo) == 0 && err == 0) {
                const int uno = 1;
                ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &uno, sizeof uno);
                remota_ = textoDireccion(a->ai_addr);
                notifica(RazonSocket::Conectado, 0);
                return true;
            }
            codigo = listo == 0 ? kWsaTimedOut : listo == -1 ? kCerradoLocal : codigoWinsock(err ? err : errno);
        } else {
            codigo = codigoWinsock(errno);
        }
        ::close(fd_);
        fd_ = -1;
        if (cerrado_) break;
    }
    cerrado_ = true;
    error_ = codigo;
    notifica(RazonSocket::Error, codigo);
    return false;
}

void SocketTcp::envia(std::string_view bytes) {
    error_ = 0;
    std::size_t enviados = 0;
    while (enviados < bytes.size()) {
        if (cerrado_ || fd_ < 0) return falla(kCerradoLocal);
        const ssize_t n = ::send(fd_, bytes.data() + enviados, bytes.size() - enviados, MSG_NOSIGNAL);
        if (n > 0) {
            enviados += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const int r = espera(POLLOUT, Milisegundos(120000));
            if (r == 1) continue;
            return falla(r == 0 ? kWsaTimedOut : r == -1 ? kCerradoLocal : kWsaConnReset);
        }
        return falla(codigoWinsock(errno));
    }
}

// Reads what is available into the buffer; false (with the error set) when
// nothing can be read within the time.
bool SocketTcp::llenaBuffer(Milisegundos limite) {
    if (cerrado_ || fd_ < 0) {
        falla(kCerradoLocal);
        return false;
    }
    const int r = espera(POLLIN, limite);
    if (r != 1) {
        falla(r == 0 ? kWsaTimedOut : r == -1 ? kCerradoLocal : kWsaConnReset);
        return false;
    }
    if (inicio_ > 0) {  // drop what was consumed
        buffer_.erase(0, inicio_);
        inicio_ = 0;
    }
    char trozo[65536];
    while (true) {
        const ssize_t n = ::recv(fd_, trozo, sizeof trozo, 0);
        if (n > 0) {
            buffer_.append(trozo, static_cast<std::size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return llenaBuffer(limite);
        // The peer closed the connection (0) or it broke.
        const int codigo = n == 0 ? kWsaConnReset : codigoWinsock(errno);
        cerrado_ = true;
        falla(codigo, RazonSocket::Cerrado);
        return false;
    }
}

std::string SocketTcp::leeLinea(Milisegundos limite) {
    error_ = 0;
    const auto fin = std::chrono::steady_clock::now() + limite;
    std::size_t revisado = 0;  // bytes after inicio_ already searched
    while (true) {
        const auto p = buffer_.find("\r\n", inicio_ + revisado);
        if (p != std::string::npos) {
            std::string linea = buffer_.substr(inicio_, p - inicio_);
            inicio_ = p + 2;
            return linea;
        }
        const std::size_t pendientes = buffer_.size() - inicio_;
        if (pendientes > kLineaMaxima) {
            falla(kWsaMsgSize);
            return {};
        }
        revisado = pendientes > 0 ? pendientes - 1 : 0;  // a CR may end the buffer
        const auto resta = std::chrono::duration_cast<Milisegundos>(fin - std::chrono::steady_clock::now());
        if (!llenaBuffer(std::max(Milisegundos(0), resta))) return {};
    }
}

std::string SocketTcp::leeBytes(std::size_t n, Milisegundos limite) {
    error_ = 0;
    const auto fin = std::chrono::steady_clock::now() + limite;
    while (buffer_.size() - inicio_ < n) {
        const auto resta = std::chrono::duration_cast<Milisegundos>(fin - std::chrono::steady_clock::now());
        if (!llenaBuffer(std::max(Milisegundos(0), resta))) return {};
    }
    std::string datos = buffer_.substr(inicio_, n);
    inicio_ += n;
    return datos;
}

bool SocketTcp::esperaDatos(Milisegundos limite) {
    if (inicio_ < buffer_.size()) return true;
    return espera(POLLIN, limite) == 1;
}

void SocketTcp::cierra() noexcept {
    const bool yaCerrado = cerrado_.exchange(true);
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
    despertador_.despierta();
    if (!yaCerrado) {
        try {
            notifica(RazonSocket::Cerrado, 0);
        } catch (...) {
        }
    }
}

ServidorTcp::~ServidorTcp() {
    cierra();
    if (fd_ >= 0) ::close(fd_);
}

void ServidorTcp::escucha(const std::string& host, const std::string& puerto) {
    addrinfo pista{};
    pista.ai_family = AF_UNSPEC;
    pista.ai_socktype = SOCK_STREAM;
    pista.ai_flags = AI_PASSIVE;
    Direcciones d;
    if (const int r = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), puerto.c_str(), &pista, &d.lista); r != 0) {
        const int codigo = codigoWinsockResolver(r, errno);
        throw ErrorSocket(codigo, TextoErrorSocket(codigo));
    }
    int codigo = 10049;
    for (addrinfo* a = d.lista; a; a = a->ai_next) {
        fd_ = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd_ < 0) continue;
        const int uno = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno);
        if (::bind(fd_, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd_, 64) == 0) {
            noBloqueante(fd_);
            sockaddr_storage ss{};
            socklen_t largo = sizeof ss;
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&ss), &largo);
            puerto_ = ntohs(ss.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port
                                                     : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
            return;
        }
        codigo = codigoWinsock(errno);
        ::close(fd_);
        fd_ = -1;
    }
    throw ErrorSocket(codigo, TextoErrorSocket(codigo));
}

std::unique_ptr<SocketTcp> ServidorTcp::acepta(std::chrono::milliseconds limite) {
    if (fd_ < 0 || cerrado_) return nullptr;
    pollfd p[2] = {{fd_, POLLIN, 0}, {despertador_.descriptor(), POLLIN, 0}};
    const int r = ::poll(p, 2, static_cast<int>(limite.count()));
    if (r <= 0 || cerrado_ || !(p[0].revents & POLLIN)) return nullptr;
    sockaddr_storage ss{};
    socklen_t largo = sizeof ss;
    const int c = ::accept(fd_, reinterpret_cast<sockaddr*>(&ss), &largo);
    if (c < 0) return nullptr;
    ::fcntl(c, F_SETFD, FD_CLOEXEC);
    return std::unique_ptr<SocketTcp>(new SocketTcp(c, textoDireccion(reinterpret_cast<sockaddr*>(&ss))));
}

void ServidorTcp::cierra() noexcept {
    cerrado_ = true;
    despertador_.despierta();
}

}  // namespace vx
