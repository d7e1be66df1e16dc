/*
 * Drives one OpenSSL connection over a socket descriptor through a custom BIO. The BIO's read and
 * write call recv and send directly, the write with MSG_NOSIGNAL, and they flag EAGAIN,
 * EWOULDBLOCK or EINTR as retry, so OpenSSL reports WANT_READ or WANT_WRITE instead of an error.
 * The constructor makes the SSL object from the shared context, gives it the BIO carrying the
 * descriptor and sets accept or connect state by the context's side. saluda, lee, escribe and
 * asoma each clear the error queue and errno, call OpenSSL once and pass the return to resultado,
 * which turns it into an Estado and fills detalle_.
 */
#include "link/tls/CanalTls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstring>

#include "link/tls/CertificadoTls.h"

namespace vx {
namespace {

// OpenSSL's own socket BIO writes with plain send(), which raises SIGPIPE
// when the peer has gone; this one sends with MSG_NOSIGNAL, so a dropped
// connection is an error like any other.
int descriptorDe(BIO* b) { return static_cast<int>(reinterpret_cast<std::intptr_t>(BIO_get_data(b))); }

// EINTR is grouped with the would-block codes, so an interrupted call comes back as QuiereLeer or
// QuiereEscribir and is retried, not reported as a failure.
bool reintentable() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

int escribeBio(BIO* b, const char* datos, int n) {
    BIO_clear_retry_flags(b);
    const ssize_t r = ::send(descriptorDe(b), datos, static_cast<std::size_t>(n), MSG_NOSIGNAL);
    if (r < 0 && reintentable()) BIO_set_retry_write(b);
    return static_cast<int>(r);
}

int leeBio(BIO* b, char* destino, int n) {
    BIO_clear_retry_flags(b);
    const ssize_t r = ::recv(descriptorDe(b), destino, static_cast<std::size_t>(n), 0);
    if (r < 0 && reintentable()) BIO_set_retry_read(b);
    return static_cast<int>(r);
}

// Flush answers 1 because send keeps no buffer here; every other control request gets 0.
long controlBio(BIO*, int orden, long, void*) { return orden == BIO_CTRL_FLUSH ? 1 : 0; }

int creaBio(BIO* b) {
    BIO_set_init(b, 1);
    return 1;
}

const BIO_METHOD* metodoSocket() {
    static BIO_METHOD* const metodo = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "vexlor socket");
        BIO_meth_set_write(m, escribeBio);
        BIO_meth_set_read(m, leeBio);
        BIO_meth_set_ctrl(m, controlBio);
        BIO_meth_set_create(m, creaBio);
        return m;
    }();
    return metodo;
}

}  // namespace

CanalTls::CanalTls(std::shared_ptr<ContextoTls> contexto, int descriptor)
    : contexto_(std::move(contexto)), ssl_(SSL_new(contexto_->ctx())) {
    // BIO_new runs only when SSL_new succeeded, so both failures share one throw. The destructor
    // does not run for a throwing constructor, hence the explicit SSL_free, which does nothing on
    // null.
    BIO* bio = ssl_ ? BIO_new(metodoSocket()) : nullptr;
    if (!bio) {
        SSL_free(ssl_);
        throw ErrorTls("no fue posible preparar la conexión TLS: " + erroresOpenSsl());
    }
    BIO_set_data(bio, reinterpret_cast<void*>(static_cast<std::intptr_t>(descriptor)));
    SSL_set_bio(ssl_, bio, bio);  // the connection owns it
    if (contexto_->esServidor()) SSL_set_accept_state(ssl_);
    else SSL_set_connect_state(ssl_);
}

CanalTls::~CanalTls() { SSL_free(ssl_); }

CanalTls::Resultado CanalTls::resultado(int r) {
    if (r > 0) return {Estado::Listo, static_cast<std::size_t>(r)};
    const int e = SSL_get_error(ssl_, r);
    switch (e) {
        case SSL_ERROR_WANT_READ: return {Estado::QuiereLeer};
        case SSL_ERROR_WANT_WRITE: return {Estado::QuiereEscribir};
        case SSL_ERROR_ZERO_RETURN:
            detalle_ = "el otro extremo cerró la conexión TLS";
            return {Estado::Cerrado};
        // errno was zeroed before the OpenSSL call, so a nonzero value here was set by the socket
        // call inside it.
        case SSL_ERROR_SYSCALL:
            detalle_ = errno != 0 ? std::string("error del socket: ") + std::strerror(errno)
                                  : "la conexión se cerró sin aviso TLS";
            ERR_clear_error();
            return {Estado::Cerrado};
        default: detalle_ = erroresOpenSsl(); return {Estado::Fallo};
    }
}

CanalTls::Resultado CanalTls::saluda() {
    ERR_clear_error();
    errno = 0;
    const int r = SSL_do_handshake(ssl_);
    return r == 1 ? Resultado{Estado::Listo} : resultado(r);
}

CanalTls::Resultado CanalTls::lee(char* destino, std::size_t n) {
    ERR_clear_error();
    errno = 0;
    // Requests above INT_MAX are cut to INT_MAX, and the context allows partial writes, so bytes
    // may be less than n and the caller goes on from there.
    return resultado(SSL_read(ssl_, destino, static_cast<int>(std::min<std::size_t>(n, INT_MAX))));
}

CanalTls::Resultado CanalTls::escribe(const char* origen, std::size_t n) {
    ERR_clear_error();
    errno = 0;
    return resultado(SSL_write(ssl_, origen, static_cast<int>(std::min<std::size_t>(n, INT_MAX))));
}

CanalTls::Resultado CanalTls::asoma() {
    ERR_clear_error();
    errno = 0;
    char byte;
    return resultado(SSL_peek(ssl_, &byte, 1));
}

bool CanalTls::pendiente() const { return SSL_pending(ssl_) > 0; }

std::string CanalTls::huellaPar() const {
    X509* certificado = SSL_get1_peer_certificate(ssl_);
    if (!certificado) return {};
    const std::string huella = huellaCertificado(certificado);
    X509_free(certificado);
    return huella;
}

}  // namespace vx
