#pragma once
// A plain HTTP/1.1 server on a free loopback port that serves the files of a
// folder to GET requests (404 for anything else), one connection at a time.
// A file can be set to be cut: its full length is announced, only part of
// it is sent and the connection closes, as a download lost half-way.
#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/EscuchaLoopback.h"

namespace vx::pruebas {

class ServidorHttpPrueba {
public:
    explicit ServidorHttpPrueba(std::filesystem::path carpeta);
    ~ServidorHttpPrueba();
    ServidorHttpPrueba(const ServidorHttpPrueba&) = delete;
    ServidorHttpPrueba& operator=(const ServidorHttpPrueba&) = delete;

    // "http://127.0.0.1:<puerto>/"
    std::string url() const;
    // Requests for `ruta` (relative to the folder) get only `bytes` of the body.
    void corta(const std::string& ruta, std::size_t bytes);
    // The paths requested so far, in order.
    std::vector<std::string> pedidos() const;

private:
    void atiende(int fd);

    std::filesystem::path carpeta_;
    mutable std::mutex candado_;
    std::map<std::string, std::size_t> cortes_;
    std::vector<std::string> pedidos_;
    // Last: its thread goes first.
    EscuchaLoopback escucha_;
};

}  // namespace vx::pruebas
