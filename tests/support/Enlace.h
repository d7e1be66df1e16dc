#pragma once
// Two ends of a real TCP connection on loopback, and a log that keeps lines.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/Bitacora.h"
#include "link/Socket.h"

namespace vx::pruebas {

// Plain, or TLS with the client pinning the test certificate.
struct ParConexion {
    ServidorTcp escucha;
    SocketTcp cliente;
    std::unique_ptr<SocketTcp> servidor;
    explicit ParConexion(bool tls = false);
};

class BitacoraMemoria final : public Bitacora {
public:
    void Log(const std::string& texto) override;
    void Estatus(const std::string& mensaje, Color color) override;
    std::vector<std::string> lineas() const;
    bool contiene(const std::string& parte) const;
    std::string ultimoEstatus() const;

private:
    mutable std::mutex candado_;
    std::vector<std::string> lineas_;
    std::string estatus_;
};

// A dataset block as the wire carries it: length line, compressed bytes, trailer line.
std::string bloqueDatos(const std::string& texto, const std::string& trailer);
// A command and its parameter block as the wire carries them, whatever the text.
std::string bloqueParametros(const std::string& palabra, const std::string& texto);
// The text of the first "MSG" in raw bytes from the wire (empty when none).
std::string textoMsg(const std::string& bytes);

}  // namespace vx::pruebas
