#include "link/tls/ContextoTls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace vx {
namespace {

SSL_CTX* nuevoContexto(const SSL_METHOD* metodo) {
    SSL_CTX* ctx = SSL_CTX_new(metodo);
    if (!ctx) throw ErrorTls("no fue posible crear el contexto TLS: " + erroresOpenSsl());
    SSL_CTX_set_min_proto_version(ctx, TLS1_3_VERSION);
    SSL_CTX_set_max_proto_version(ctx, TLS1_3_VERSION);
    // Writes may end part-way on the non-blocking socket and resume from a
    // buffer that moved.
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_OFF);
    // A connection that drops without TLS's closing message reads as closed:
    // the protocol frames every message, so a cut is found there.
    SSL_CTX_set_options(ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
    return ctx;
}

}  // namespace

std::string erroresOpenSsl() {
    std::string texto;
    while (const unsigned long e = ERR_get_error()) {
        char linea[256];
        ERR_error_string_n(e, linea, sizeof linea);
        if (!texto.empty()) texto += "; ";
        texto += linea;
    }
    return texto.empty() ? "sin detalle" : texto;
}

ContextoTls::~ContextoTls() { SSL_CTX_free(ctx_); }

std::shared_ptr<ContextoTls> ContextoTls::cliente() {
    SSL_CTX* ctx = nuevoContexto(TLS_client_method());
    SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);
    return std::shared_ptr<ContextoTls>(new ContextoTls(ctx, false));
}

std::shared_ptr<ContextoTls> ContextoTls::servidor(const std::filesystem::path& certificado,
                                                   const std::filesystem::path& clave) {
    std::shared_ptr<ContextoTls> c(new ContextoTls(nuevoContexto(TLS_server_method()), true));
    // No session tickets: nothing but the protocol's own bytes follows the
    // handshake, so a short poll for data never wakes on TLS housekeeping.
    SSL_CTX_set_num_tickets(c->ctx_, 0);
    if (SSL_CTX_use_certificate_file(c->ctx_, certificado.c_str(), SSL_FILETYPE_PEM) != 1)
        throw ErrorTls("no fue posible leer el certificado " + certificado.string() + ": " + erroresOpenSsl());
    if (SSL_CTX_use_PrivateKey_file(c->ctx_, clave.c_str(), SSL_FILETYPE_PEM) != 1)
        throw ErrorTls("no fue posible leer la clave " + clave.string() + ": " + erroresOpenSsl());
    if (SSL_CTX_check_private_key(c->ctx_) != 1)
        throw ErrorTls("la clave " + clave.string() + " no corresponde al certificado " + certificado.string());
    return c;
}

}  // namespace vx
