/*
 * Non-blocking TCP client and server sockets, with optional TLS, driven by poll with a deadline.
 * Despertador is a self-pipe: cierra writes to it from any thread, so a poll blocked in espera or
 * acepta returns at once. SocketTcp keeps received bytes in buffer_, with inicio_ marking where
 * the unread part begins. leeLinea and leeBytes consume from it and call llenaBuffer when they
 * need more, which reads through leeSinEsperar (plain recv or CanalTls). Failures are stored in
 * error_ as Winsock codes, reported through alCambiarEstado, and thrown as ErrorSocket when lanza_
 * is set. conecta resets all per-connection state, so one object can reconnect.
 */
#include "link/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "db/Util.h"
#include "link/CodigosSocket.h"
#include "link/tls/CertificadoTls.h"

namespace vx {
namespace {

constexpr int kCerradoLocal = 10053;  // the connection was closed here

using Reloj = std::chrono::steady_clock;

// Clamped at zero, so a deadline that has passed makes poll return immediately instead of getting
// a negative wait.
std::chrono::milliseconds resta(Reloj::time_point fin) {
    return std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(fin - Reloj::now()));
}

// What a failed wait means: time-out, closed here, or a broken connection.
int codigoEspera(int resultado) { return resultado == 0 ? kWsaTimedOut : resultado == -1 ? kCerradoLocal : kWsaConnReset; }

// The first bytes of a TLS record (handshake or alert, version 3.x): what a
// TLS peer sends where the plain protocol expects a text line.
bool pareceTls(const char* datos, std::size_t n) {
    return n >= 2 && (datos[0] == 0x16 || datos[0] == 0x15) && datos[1] == 0x03;
}

// F_GETFL is read first so that existing flags are kept when O_NONBLOCK is added.
void noBloqueante(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK); }

// Frees the getaddrinfo list on every way out of conecta and escucha, including throws.
struct Direcciones {
    addrinfo* lista = nullptr;
    ~Direcciones() {
        if (lista) ::freeaddrinfo(lista);
    }
};

// If getnameinfo fails, both buffers stay empty and the result is just ":".
std::string textoDireccion(const sockaddr* sa) {
    char host[NI_MAXHOST] = "", serv[NI_MAXSERV] = "";
    ::getnameinfo(sa, sa->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in), host, sizeof host, serv,
                  sizeof serv, NI_NUMERICHOST | NI_NUMERICSERV);
    return std::string(host) + ":" + serv;
}

}  // namespace

// If pipe fails, no descriptor is assigned and the other members skip their work. Both ends are
// non-blocking, so despierta cannot block on a full pipe and vacia stops once the pipe is empty.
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

// Drains earlier wake-ups so they do not end the next wait at once; conecta calls it before a new
// connection.
void Despertador::vacia() noexcept {
    char b[64];
    while (leer_ >= 0 && ::read(leer_, b, sizeof b) > 0) {
    }
}

// One byte is enough. If the pipe is full a wake-up is already pending, so a failed write is
// ignored.
void Despertador::despierta() noexcept {
    const char c = 1;
    if (escribir_ >= 0) [[maybe_unused]] auto r = ::write(escribir_, &c, 1);
}

SocketTcp::SocketTcp() = default;

std::string SocketTcp::direccionLocal() const {
    sockaddr_storage ss{};
    socklen_t largo = sizeof ss;
    if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&ss), &largo) != 0) return {};
    return textoDireccion(reinterpret_cast<sockaddr*>(&ss));
}

// Used for descriptors that come from accept, which are already connected, so the socket starts
// open. TCP_NODELAY sends short protocol lines without Nagle's delay.
SocketTcp::SocketTcp(int descriptor, std::string remota) : fd_(descriptor), remota_(std::move(remota)) {
    noBloqueante(fd_);
    const int uno = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &uno, sizeof uno);
    cerrado_ = false;
}

SocketTcp::~SocketTcp() {
    if (fd_ >= 0) ::close(fd_);
}

std::string SocketTcp::descripcionError() const {
    const int codigo = error_;
    // A TLS failure with a recorded reason shows that reason; every other code shows the standard
    // text.
    return codigo == kErrorTls && !detalleTls_.empty() ? falloTls() : TextoErrorSocket(codigo);
}

std::string SocketTcp::falloTls() const {
    return detalleTls_.empty() ? std::string() : TextoErrorSocket(kErrorTls) + ": " + detalleTls_;
}

void SocketTcp::usaTls(std::shared_ptr<ContextoTls> contexto, std::string huella) {
    contextoTls_ = std::move(contexto);
    huellaEsperada_ = std::move(huella);
}

void SocketTcp::notifica(RazonSocket r, int codigo) {
    if (alCambiarEstado) alCambiarEstado(r, codigo);
}

// When lanza_ is off this only records the error, so every caller returns right after it with an
// empty or false result.
void SocketTcp::falla(int codigo, RazonSocket razon) {
    error_ = codigo;
    notifica(razon, codigo);
    if (lanza_) throw ErrorSocket(codigo, descripcionError());
}

// Records why the secure link failed; the caller ends the connection.
bool SocketTcp::fallaTls(std::string detalle) {
    detalleTls_ = std::move(detalle);
    error_ = kErrorTls;
    notifica(RazonSocket::Error, kErrorTls);
    return false;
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

// A single deadline covers the connect wait and the TLS handshake across all addresses tried; the
// getaddrinfo call itself is not bounded by it.
bool SocketTcp::conecta(const std::string& host, const std::string& puerto, Milisegundos limite) {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    tls_.reset();
    detalleTls_.clear();
    primeraLectura_ = true;
    error_ = 0;
    buffer_.clear();
    inicio_ = 0;
    despertador_.vacia();
    cerrado_ = false;
    const auto fin = Reloj::now() + limite;
    addrinfo pista{};
    pista.ai_family = AF_UNSPEC;
    pista.ai_socktype = SOCK_STREAM;
    Direcciones d;
    if (const int r = ::getaddrinfo(host.c_str(), puerto.c_str(), &pista, &d.lista); r != 0) {
        // errno is passed along for EAI_SYSTEM, whose real cause is in errno.
        error_ = codigoWinsockResolver(r, errno);
        cerrado_ = true;
        notifica(RazonSocket::Error, error_);
        return false;
    }
    // Holds the error of the latest failed address, which is what gets reported if none succeeds.
    int codigo = kWsaConnRefused;
    for (addrinfo* a = d.lista; a; a = a->ai_next) {
        fd_ = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd_ < 0) {
            codigo = codigoWinsock(errno);
            continue;
        }
        noBloqueante(fd_);
        if (cerrado_) ::shutdown(fd_, SHUT_RDWR);  // closed while resolving
        // A non-blocking connect usually returns EINPROGRESS. Completion shows as writability, and
        // SO_ERROR then tells whether it worked.
        if (::connect(fd_, a->ai_addr, a->ai_addrlen) == 0 || errno == EINPROGRESS) {
            const int listo = espera(POLLOUT, resta(fin));
            int err = 0;
            socklen_t largo = sizeof err;
            if (listo == 1 && ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &largo) == 0 && err == 0) {
                const int uno = 1;
                ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &uno, sizeof uno);
                remota_ = textoDireccion(a->ai_addr);
                // A failed TLS step has already set error_ and notified, so abandona only drops
                // the descriptor.
                if (abreTls(resta(fin))) {
                    notifica(RazonSocket::Conectado, 0);
                    return true;
                }
                return abandona();
            }
            // A time-out and a local close get their own codes; otherwise SO_ERROR is preferred to
            // errno.
            codigo = listo == 0 ? kWsaTimedOut : listo == -1 ? kCerradoLocal : codigoWinsock(err ? err : errno);
        } else {
            codigo = codigoWinsock(errno);
        }
        ::close(fd_);
        fd_ = -1;
        // After a local close, the remaining addresses are not tried.
        if (cerrado_) break;
    }
    cerrado_ = true;
    error_ = codigo;
    notifica(RazonSocket::Error, codigo);
    return abandona();
}

// Drops the descriptor of a connection that could not be opened.
bool SocketTcp::abandona() {
    tls_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    cerrado_ = true;
    return false;
}

bool SocketTcp::abreTls(Milisegundos limite) {
    // Without a TLS context the connection stays plain and counts as ready.
    if (!contextoTls_) return true;
    try {
        tls_ = std::make_unique<CanalTls>(contextoTls_, fd_);
    } catch (const ErrorTls& e) {
        return fallaTls(e.what());
    }
    return saludaTls(limite) && huellaAceptada();
}

// Each handshake step may need the socket readable or writable; it waits for that under one
// deadline. A time-out or local close sets error_ without a TLS reason, so descripcionError shows
// the plain text.
bool SocketTcp::saludaTls(Milisegundos limite) {
    const auto fin = Reloj::now() + limite;
    while (true) {
        const CanalTls::Resultado r = tls_->saluda();
        switch (r.estado) {
            case CanalTls::Estado::Listo: return true;
            case CanalTls::Estado::Cerrado:
            case CanalTls::Estado::Fallo:
                return fallaTls("el saludo TLS no se completó (¿el otro extremo tiene TLS apagado?): " +
                                tls_->detalle());
            default: break;
        }
        const int listo = espera(r.estado == CanalTls::Estado::QuiereLeer ? POLLIN : POLLOUT, resta(fin));
        if (listo != 1) {
            error_ = codigoEspera(listo);
            notifica(RazonSocket::Error, error_);
            return false;
        }
    }
}

// A client accepts only the server whose certificate has the pinned fingerprint.
bool SocketTcp::huellaAceptada() {
    if (contextoTls_->esServidor()) return true;
    // An expected fingerprint that normalizes to empty is refused rather than letting any
    // certificate through.
    const std::string esperada = normalizaHuella(huellaEsperada_);
    if (esperada.empty())
        return fallaTls("no hay una huella válida del certificado del servidor configurada (huella_servidor)");
    const std::string recibida = tls_->huellaPar();
    if (recibida != esperada)
        return fallaTls("la huella del certificado del servidor (" + recibida +
                        ") no coincide con la configurada (" + esperada + ")");
    return true;
}

// Turns a TLS result into a Paso of {bytes, event to wait for, error}. A closed TLS channel is
// reported as a reset connection.
SocketTcp::Paso SocketTcp::pasoTls(const CanalTls::Resultado& r) {
    switch (r.estado) {
        case CanalTls::Estado::Listo: return {r.bytes};
        case CanalTls::Estado::QuiereLeer: return {0, POLLIN};
        case CanalTls::Estado::QuiereEscribir: return {0, POLLOUT};
        case CanalTls::Estado::Cerrado: return {0, 0, kWsaConnReset};
        case CanalTls::Estado::Fallo: break;
    }
    detalleTls_ = "datos alterados o ilegibles en la conexión cifrada: " + tls_->detalle();
    return {0, 0, kErrorTls};
}

SocketTcp::Paso SocketTcp::leeSinEsperar(char* destino, std::size_t n) {
    // Only plain reads run the TLS check below, and only on the first bytes received.
    if (tls_) return pasoTls(tls_->lee(destino, n));
    const ssize_t leidos = ::recv(fd_, destino, n, 0);
    if (leidos > 0) {
        const bool primera = std::exchange(primeraLectura_, false);
        if (primera && pareceTls(destino, static_cast<std::size_t>(leidos))) {
            detalleTls_ = "el otro extremo habla TLS y aquí está apagado; actívelo o apáguelo en ambos lados";
            return {0, 0, kErrorTls};
        }
        return {static_cast<std::size_t>(leidos)};
    }
    // An empty Paso (no bytes, no wait, no error) makes the caller retry at once.
    if (leidos < 0 && errno == EINTR) return {};
    if (leidos < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return {0, POLLIN};
    // The peer closed the connection (0) or it broke.
    return {0, 0, leidos == 0 ? kWsaConnReset : codigoWinsock(errno)};
}

SocketTcp::Paso SocketTcp::escribeSinEsperar(std::string_view bytes) {
    if (tls_) return pasoTls(tls_->escribe(bytes.data(), bytes.size()));
    // MSG_NOSIGNAL makes writing to a broken connection fail with EPIPE, mapped to the reset code,
    // instead of raising SIGPIPE.
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n > 0) return {static_cast<std::size_t>(n)};
    if (n < 0 && errno == EINTR) return {};
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return {0, POLLOUT};
    return {0, 0, codigoWinsock(errno)};
}

// Partial writes continue from where they stopped. Each wait for writability may take up to 120000
// ms, and its failure ends the send.
void SocketTcp::envia(std::string_view bytes) {
    error_ = 0;
    std::size_t enviados = 0;
    while (enviados < bytes.size()) {
        if (cerrado_ || fd_ < 0) return falla(kCerradoLocal);
        const Paso p = escribeSinEsperar(bytes.substr(enviados));
        // A reset seen after cierra is reported as closed here, since the local shutdown caused
        // it.
        if (p.error) return falla(p.error == kWsaConnReset && cerrado_ ? kCerradoLocal : p.error);
        enviados += p.bytes;
        if (p.espera) {
            const int r = espera(p.espera, Milisegundos(120000));
            if (r != 1) return falla(codigoEspera(r));
        }
    }
}

// Reads what arrives within the time into the buffer; false (with the error
// set) when nothing does.
bool SocketTcp::llenaBuffer(Milisegundos limite) {
    if (cerrado_ || fd_ < 0) {
        falla(kCerradoLocal);
        return false;
    }
    // Compacts before appending, so the buffer holds only unread bytes plus the new chunk.
    if (inicio_ > 0) {  // drop what was consumed
        buffer_.erase(0, inicio_);
        inicio_ = 0;
    }
    const auto fin = Reloj::now() + limite;
    char trozo[65536];
    while (true) {
        const Paso p = leeSinEsperar(trozo, sizeof trozo);
        if (p.bytes > 0) {
            buffer_.append(trozo, p.bytes);
            return true;
        }
        if (p.error) {
            // A read error marks the socket closed, so later calls fail at once with the
            // local-close code.
            const int codigo = cerrado_ ? kCerradoLocal : p.error;
            cerrado_ = true;
            falla(codigo, RazonSocket::Cerrado);
            return false;
        }
        if (p.espera) {
            const int r = espera(p.espera, resta(fin));
            if (r != 1) {
                falla(codigoEspera(r));
                return false;
            }
        }
    }
}

// Returns the line without its CR LF and consumes both. An empty result is also what a failure
// gives; error_, reset on entry, tells the two apart.
std::string SocketTcp::leeLinea(Milisegundos limite) {
    error_ = 0;
    const auto fin = Reloj::now() + limite;
    std::size_t revisado = 0;  // bytes after inicio_ already searched
    while (true) {
        const auto p = buffer_.find("\r\n", inicio_ + revisado);
        if (p != std::string::npos) {
            std::string linea = buffer_.substr(inicio_, p - inicio_);
            inicio_ = p + 2;
            return linea;
        }
        const std::size_t pendientes = buffer_.size() - inicio_;
        // Past kLineaMaxima unread bytes with no line end, reading stops with kWsaMsgSize and
        // leaves the buffer as it is.
        if (pendientes > kLineaMaxima) {
            falla(kWsaMsgSize);
            return {};
        }
        // The next search resumes one byte back. With 10 unread bytes ending in CR, it restarts at
        // offset 9 and finds that CR with an LF that arrives next.
        revisado = pendientes > 0 ? pendientes - 1 : 0;  // a CR may end the buffer
        if (!llenaBuffer(resta(fin))) return {};
    }
}

// Waits until n unread bytes are buffered. On failure it returns empty and leaves any bytes
// already received for a later read.
std::string SocketTcp::leeBytes(std::size_t n, Milisegundos limite) {
    error_ = 0;
    const auto fin = Reloj::now() + limite;
    while (buffer_.size() - inicio_ < n) {
        if (!llenaBuffer(resta(fin))) return {};
    }
    std::string datos = buffer_.substr(inicio_, n);
    inicio_ += n;
    return datos;
}

bool SocketTcp::esperaDatos(Milisegundos limite) {
    // Buffered bytes count as data, since poll cannot see them.
    if (inicio_ < buffer_.size()) return true;
    if (!tls_) return espera(POLLIN, limite) == 1;
    return esperaDatosTls(limite);
}

// Readable encrypted bytes may be only part of a record: true once a whole
// record of data is in, or the connection ended (the next read says how).
bool SocketTcp::esperaDatosTls(Milisegundos limite) {
    const auto fin = Reloj::now() + limite;
    while (true) {
        // Data already decrypted inside the TLS channel is ready even when the socket shows
        // nothing.
        if (tls_->pendiente()) return true;
        const int r = espera(POLLIN, resta(fin));
        if (r != 1) return false;
        // asoma looks at the next record without consuming it; any state other than needing more
        // input ends the wait.
        if (tls_->asoma().estado != CanalTls::Estado::QuiereLeer) return true;
    }
}

// cerrado_ is exchanged atomically, so only the first call notifies. shutdown rather than close
// keeps the descriptor valid for a poll or recv running on another thread, while the wake-up ends
// such a wait. Errors from the handler are swallowed, since the method is noexcept.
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

// The descriptor is closed only here; cierra just stops waits.
ServidorTcp::~ServidorTcp() {
    cierra();
    if (fd_ >= 0) ::close(fd_);
}

// AI_PASSIVE with no host listens on every local address. SO_REUSEADDR allows an immediate rebind
// of a recently used port. With port "0", getsockname gives the port the system chose, which is
// stored in puerto_. Addresses are tried in order, and the last error is thrown if none binds.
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

// One poll per call; a time-out, wake-up, poll error or failed accept all give nullptr, so callers
// loop. The SocketTcp constructor makes the new descriptor non-blocking and sets TCP_NODELAY.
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

// Only marks the server closed and wakes a waiting acepta; the listening descriptor is closed in
// the destructor.
void ServidorTcp::cierra() noexcept {
    cerrado_ = true;
    despertador_.despierta();
}

}  // namespace vx
