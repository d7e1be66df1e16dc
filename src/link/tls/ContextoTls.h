#pragma once
// The TLS settings of one side of the link: an OpenSSL context that speaks
// TLS 1.3 only. The server's holds its certificate and key; the client's
// checks nothing by itself, because the client pins the server's
// certificate by its fingerprint once the handshake is done.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

struct ssl_ctx_st;

namespace vx {

class ErrorTls : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ContextoTls {
public:
    ~ContextoTls();
    ContextoTls(const ContextoTls&) = delete;
    ContextoTls& operator=(const ContextoTls&) = delete;

    static std::shared_ptr<ContextoTls> cliente();
    // Throws ErrorTls when the files cannot be read or do not match.
    static std::shared_ptr<ContextoTls> servidor(const std::filesystem::path& certificado,
                                                 const std::filesystem::path& clave);

    ssl_ctx_st* ctx() const { return ctx_; }
    bool esServidor() const { return servidor_; }

private:
    ContextoTls(ssl_ctx_st* ctx, bool servidor) : ctx_(ctx), servidor_(servidor) {}
    ssl_ctx_st* ctx_;
    bool servidor_;
};

// The last OpenSSL errors of this thread as one text (and the queue emptied).
std::string erroresOpenSsl();

}  // namespace vx
