/*
 * Link-layer test helpers: a connected socket pair on loopback, a log that keeps its lines in
 * memory, and builders and a parser for the wire's framed blocks.
 */
#include "support/Enlace.h"

#include <future>
#include <stdexcept>

#include "core/Compresion.h"
#include "core/EncdDecd_Vexlor.h"
#include "support/CertificadoPrueba.h"

namespace vx::pruebas {

ParConexion::ParConexion(bool tls) {
    // Port "0" lets the system pick a free port, which the client reads back through
    // escucha.puerto().
    escucha.escucha("127.0.0.1", "0");
    if (tls) cliente.usaTls(ContextoTls::cliente(), certificadoPrueba().huella);
    // The client's handshake needs the server's, so it connects meanwhile.
    auto conectado = std::async(std::launch::async, [this] {
        return cliente.conecta("127.0.0.1", std::to_string(escucha.puerto()), std::chrono::seconds(30));
    });
    servidor = escucha.acepta(std::chrono::seconds(30));
    if (servidor && tls) servidor->usaTls(contextoServidorPrueba());
    const bool servidorListo = servidor && servidor->abreTls(std::chrono::seconds(30));
    // The pair is usable only when the client connected and the server both accepted and finished
    // abreTls; otherwise the constructor throws.
    if (!conectado.get() || !servidorListo) throw std::runtime_error("no se pudo conectar en loopback");
}

void BitacoraMemoria::Log(const std::string& texto) {
    std::lock_guard l(candado_);
    lineas_.push_back(texto);
}

// Only the latest status is kept, and the colour is dropped.
void BitacoraMemoria::Estatus(const std::string& mensaje, Color) {
    std::lock_guard l(candado_);
    estatus_ = mensaje;
}

// Returns a copy taken under the lock, so callers can read it while other threads keep logging.
std::vector<std::string> BitacoraMemoria::lineas() const {
    std::lock_guard l(candado_);
    return lineas_;
}

bool BitacoraMemoria::contiene(const std::string& parte) const {
    std::lock_guard l(candado_);
    for (const auto& s : lineas_)
        if (s.find(parte) != std::string::npos) return true;
    return false;
}

std::string BitacoraMemoria::ultimoEstatus() const {
    std::lock_guard l(candado_);
    return estatus_;
}

std::string bloqueDatos(const std::string& texto, const std::string& trailer) {
    const std::string c = comprimeBytes(texto);
    return std::to_string(c.size()) + "\r\n" + c + trailer + "\r\n";
}

std::string bloqueParametros(const std::string& palabra, const std::string& texto) {
    // Compressed and then text-encoded; the length line counts the encoded bytes.
    const std::string bloque = codificaTexto(comprime(texto));
    return palabra + "\r\n" + std::to_string(bloque.size()) + "\r\n" + bloque;
}

std::string textoMsg(const std::string& bytes) {
    const auto inicio = bytes.find("MSG\r\n");
    if (inicio == std::string::npos) return {};
    const auto largo = bytes.find("\r\n", inicio + 5);
    if (largo == std::string::npos) return {};
    // Example: "MSG\r\n12\r\n" followed by twelve encoded bytes. The length line must be decimal
    // digits or std::stoul throws, and a shorter tail is cut at what arrived.
    const std::size_t n = std::stoul(bytes.substr(inicio + 5, largo - inicio - 5));
    return descomprime(decodificaTexto(bytes.substr(largo + 2, n)));
}

}  // namespace vx::pruebas
