#include "link/tls/CanalTls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "link/tls/CertificadoTls.h"

namespace vx {

CanalTls::CanalTls(std::shared_ptr<ContextoTls> contexto, int descriptor)
    : contexto_(std::move(contexto)), ssl_(SSL_new(contexto_->ctx())) {
    if (!ssl_ || SSL_set_fd(ssl_, descriptor) != 1) {
        SSL_free(ssl_);
        throw ErrorTls("no fue posible preparar la conexión TLS: " + erroresOpenSsl());
    }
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
