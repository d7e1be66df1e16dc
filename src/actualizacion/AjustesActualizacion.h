#pragma once
// Where this program looks for updates and whom it trusts, from the settings
// file's section [actualizacion]:
//   servidor       the update server's address (http:// or https://); the
//                  update area is its path "vexlor2025/"
//   clave_publica  the publisher's Ed25519 public key (Base64 of 32 bytes)
// Neither has a default: without them no update is looked for or installed.
#include <string>
#include <vector>

#include "actualizacion/Actualizar.h"

namespace vx {

class ArchivoAjustes;

inline constexpr const char* kRutaAreaActualizacion = "vexlor2025/";

// The parameters of an update of the running program, from `ajustes`.
ParametrosActualizacion parametrosPrograma(const ArchivoAjustes& ajustes);

// The running program's own arguments, given again to the build the restart
// helper starts (set once by the program's entry).
void fijaArgumentosPrograma(std::vector<std::string> argumentos);

}  // namespace vx
