/*
 * Serves the files of a folder over plain HTTP, one request per connection, and records each
 * requested path. A body can be truncated on request. The listener calls atiende for each accepted
 * socket, and corta and pedidos share cortes_ and pedidos_ with it under candado_. The destructor
 * stops the listener before the members go away.
 */
#include "support/ServidorHttpPrueba.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vx::pruebas {
namespace {

// Loops because send may write fewer bytes than asked. MSG_NOSIGNAL makes a closed peer return an
// error instead of raising SIGPIPE. Returns false on any error or zero return.
bool manda(int fd, const std::string& datos) {
    std::size_t enviados = 0;
    while (enviados < datos.size()) {
        const ssize_t n = ::send(fd, datos.data() + enviados, datos.size() - enviados, MSG_NOSIGNAL);
        if (n <= 0) return false;
        enviados += static_cast<std::size_t>(n);
    }
    return true;
}

// The request's head, up to the empty line (at most 8 KB).
std::string leeCabecera(int fd) {
    std::string cabecera;
    char c = 0;
    // Reads one byte at a time so nothing after the blank line is consumed. Stops on the blank
    // line, at 8192 bytes, after a 5-second silence or on a failed read, and returns what it has.
    while (cabecera.size() < 8192 && cabecera.find("\r\n\r\n") == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0 || ::recv(fd, &c, 1, 0) != 1) break;
        cabecera += c;
    }
    return cabecera;
}

}  // namespace

ServidorHttpPrueba::ServidorHttpPrueba(std::filesystem::path carpeta)
    : carpeta_(std::move(carpeta)), escucha_("el servidor HTTP de pruebas", [this](int fd) { atiende(fd); }) {}

ServidorHttpPrueba::~ServidorHttpPrueba() { escucha_.para(); }

std::string ServidorHttpPrueba::url() const { return "http://127.0.0.1:" + std::to_string(escucha_.puerto()) + "/"; }

void ServidorHttpPrueba::corta(const std::string& ruta, std::size_t bytes) {
    std::lock_guard l(candado_);
    cortes_[ruta] = bytes;
}

std::vector<std::string> ServidorHttpPrueba::pedidos() const {
    std::lock_guard l(candado_);
    return pedidos_;
}

// One request per connection ("Connection: close").
void ServidorHttpPrueba::atiende(int fd) {
    const std::string cabecera = leeCabecera(fd);
    // For "GET /a/b.txt HTTP/1.1" the spaces are at 3 and 12, so the path is substr(5, 7) =
    // "a/b.txt", without its leading slash.
    const auto espacio = cabecera.find(' '), fin = cabecera.find(' ', espacio + 1);
    if (cabecera.rfind("GET /", 0) != 0 || fin == std::string::npos) {
        manda(fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    const std::string ruta = cabecera.substr(espacio + 2, fin - espacio - 2);
    std::size_t corte = std::string::npos;
    {
        std::lock_guard l(candado_);
        pedidos_.push_back(ruta);
        if (const auto it = cortes_.find(ruta); it != cortes_.end()) corte = it->second;
    }
    const auto archivo = carpeta_ / ruta;
    std::ifstream f(archivo, std::ios::binary);
    if (ruta.find("..") != std::string::npos || !std::filesystem::is_regular_file(archivo) || !f) {
        manda(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    const std::string cuerpo(std::istreambuf_iterator<char>(f), {});
    // Content-Length always announces the full size, even when the body below is cut, so the
    // client sees a short read. A cut larger than the file sends the file whole.
    manda(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                  std::to_string(cuerpo.size()) + "\r\nConnection: close\r\n\r\n");
    manda(fd, corte == std::string::npos ? cuerpo : cuerpo.substr(0, corte));
}

}  // namespace vx::pruebas
