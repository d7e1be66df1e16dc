#pragma once
// GET requests to the update server over HTTP(S) (libcurl): a short text into
// memory, or a file written to disk. Only http and https are spoken, also
// across redirects; every transfer is bounded in size and time, and one that
// stops answering is given up.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace vx {

struct LimitesHttp {
    std::chrono::seconds conexion{30};
    // A transfer slower than 1 byte/s for this long is given up.
    std::chrono::seconds sinAvance{60};
    std::uint64_t maximoTexto = 1024 * 1024;
    std::uint64_t maximoArchivo = 512ull * 1024 * 1024;
};

// The outcome of a request: `error` empty when it succeeded. `noEncontrado`
// when the server answered with an HTTP error (404 and the like).
struct ResultadoHttp {
    std::string error;
    bool noEncontrado = false;
    bool ok() const { return error.empty(); }
};

// Bytes received so far and the size the server announced (0 when unknown).
using AvanceDescarga = std::function<void(std::uint64_t recibidos, std::uint64_t total)>;

class ClienteHttp {
public:
    // `detener`, when given, is an outside flag that stops every transfer too
    // (the end of the thread that runs them).
    explicit ClienteHttp(LimitesHttp limites = {}, const std::atomic<bool>* detener = nullptr);

    ResultadoHttp obtieneTexto(const std::string& url, std::string& texto);
    // Writes the body into `archivo` (created or truncated). A failed
    // download leaves a partial file that the caller deletes.
    ResultadoHttp descarga(const std::string& url, const std::filesystem::path& archivo,
                           const AvanceDescarga& avance = {});
    // From any thread: the transfer under way (and every later one) stops.
    void cancela() { cancelado_ = true; }

private:
    LimitesHttp limites_;
    std::atomic<bool> cancelado_{false};
    const std::atomic<bool>* detener_;
};

}  // namespace vx
