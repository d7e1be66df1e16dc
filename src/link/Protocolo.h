#pragma once
// Values of the conversation that client and server must share: the opening
// handshake, the identification of "HELLO" and the branch-name proof.
//
// Handshake: the client sends kPalabraSaludo with [protocol version, local
// date-time "yyyymmddhhnnss", random token, client proof]. Each proof is
// HMAC-SHA256 keyed by the server access password over a label, the date-time
// and the token, so both ends show they hold the password without sending it.
// The server answers "MSG" with its own proof (or a refusal text); the client
// compares it with the one it expects in constant time.
#include <string>
#include <string_view>
#include <vector>

#include "core/FechaHora.h"
#include "core/Secreto.h"

namespace vx::protocolo {

inline constexpr const char* kPalabraSaludo = "VXSALUDO";
inline constexpr const char* kVersionProtocolo = "1";
inline constexpr const char* kIdentificacionCliente = "VexlorCliente";
inline constexpr const char* kVersionMinimaServidor = "4.12.1.3";
inline constexpr const char* kRechazoContrasena =
    "El servidor Vexlor rechazó la conexión: la contraseña de acceso no es correcta.";
inline constexpr const char* kRechazoSaludo = "El servidor Vexlor rechazó la conexión: saludo inválido.";

struct Saludo {
    std::string version;
    std::string fecha;  // "yyyymmddhhnnss"
    std::string ficha;  // random token, hex
    std::string prueba;
};

// A new greeting of this client for `password` at `ahora`.
Saludo nuevoSaludo(const Secreto& password, const FechaCivil& ahora);
std::vector<std::string> parametros(const Saludo& s);
// False when the parameters are not a greeting of our layout.
bool leeSaludo(const std::vector<std::string>& parametros, Saludo& s);

std::string pruebaCliente(const Secreto& password, const Saludo& s);
std::string pruebaServidor(const Secreto& password, const Saludo& s);
// Constant-time comparison of two proofs.
bool mismaPrueba(std::string_view a, std::string_view b);

// The branch-name proof of "HELLO": the name with a random character before
// and after it, each byte shifted by a random key and its position, the key in
// front, then codificaTexto.
std::string pruebaNombreSucursal(std::string_view nombre);
// True when `prueba` was made from `nombre` (compared trimmed, ignoring case).
bool verificaNombreSucursal(std::string_view prueba, std::string_view nombre);

}  // namespace vx::protocolo
