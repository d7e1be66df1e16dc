#pragma once
// Values of the conversation that client and server must share: the opening
// handshake, the identification of "HELLO" and the branch-name proof.
//
// Handshake (the branch speaks first):
//   branch -> kPalabraSaludo [protocol version, branch id, UTC date-time
//             "yyyymmddhhnnss", random token]
//   server -> kPalabraReto [random challenge]   (or "MSG" with a refusal)
//   branch -> kPalabraPrueba [branch proof]
//   server -> "MSG" [server proof]              (or a refusal text)
// Each proof is HMAC-SHA256 keyed by the branch's access key over a label and
// every value of both sides, so both ends show they hold the key without
// sending it, and a recorded conversation proves nothing against a new
// challenge. The server also refuses a greeting whose time is outside its
// tolerance or whose token it has already accepted.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "core/Secreto.h"

namespace vx::protocolo {

inline constexpr const char* kPalabraSaludo = "VXSALUDO";
inline constexpr const char* kPalabraReto = "VXRETO";
inline constexpr const char* kPalabraPrueba = "VXPRUEBA";
inline constexpr const char* kVersionProtocolo = "2";
inline constexpr const char* kIdentificacionCliente = "VexlorCliente";
inline constexpr const char* kVersionMinimaServidor = "4.12.1.3";
inline constexpr const char* kRechazoContrasena =
    "El servidor Vexlor rechazó la conexión: la contraseña de acceso no es correcta.";
inline constexpr const char* kRechazoSaludo = "El servidor Vexlor rechazó la conexión: saludo inválido.";
inline constexpr const char* kRechazoHora =
    "El servidor Vexlor rechazó la conexión: la fecha y hora de la sucursal no coinciden con las del servidor.";
inline constexpr const char* kRechazoRepetido = "El servidor Vexlor rechazó la conexión: saludo repetido.";

// Both sides' values of one handshake.
struct Saludo {
    std::string version;
    std::string sucursal;  // branch id, decimal
    std::string fecha;     // UTC "yyyymmddhhnnss"
    std::string ficha;     // the branch's random token, hex
    std::string reto;      // the server's random challenge, hex
};

// A new greeting of branch `sucursal` at `ahora` (no challenge yet).
Saludo nuevoSaludo(int sucursal, std::chrono::system_clock::time_point ahora);
std::vector<std::string> parametros(const Saludo& s);
// False when the parameters are not a greeting of our layout.
bool leeSaludo(const std::vector<std::string>& parametros, Saludo& s);
// The greeting's branch id (0 when none was given).
int sucursalDe(const Saludo& s);
// True when the greeting's time is within `tolerancia` of `ahora`.
bool dentroDeVentana(const Saludo& s, std::chrono::system_clock::time_point ahora, std::chrono::seconds tolerancia);

std::string nuevoReto();
// False when the parameters are not a challenge of our layout.
bool leeReto(const std::vector<std::string>& parametros, Saludo& s);

std::string pruebaCliente(const Secreto& clave, const Saludo& s);
std::string pruebaServidor(const Secreto& clave, const Saludo& s);
// Constant-time comparison of two proofs.
bool mismaPrueba(std::string_view a, std::string_view b);

// The branch-name proof of "HELLO": an HMAC of the name (trimmed, upper case)
// under the session's key and values, passed through codificaTexto. Only a
// holder of the key can make it, and it does not reveal the name.
std::string pruebaNombreSucursal(const Secreto& clave, const Saludo& s, std::string_view nombre);
bool verificaNombreSucursal(std::string_view prueba, const Secreto& clave, const Saludo& s, std::string_view nombre);

// A new random access key for a branch, as text to type (base64url, 32 characters).
Secreto nuevaClaveAcceso();

}  // namespace vx::protocolo
