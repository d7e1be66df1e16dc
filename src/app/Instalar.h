#pragma once
// "VexlorCliente --instalar": the structure installer from the command line.
#include <string>

#include "core/Bitacora.h"

namespace vx {

// Creates or upgrades the replication structure of the company database
// `empresa` as the administrator `usuario` (password from ISC_PASSWORD, else
// asked without echo, else one line of standard input); 0 when it completed.
// With `capturaCompleta` every capture trigger is left active.
int instalaEstructura(const std::string& empresa, const std::string& usuario, bool capturaCompleta, Bitacora& log);

}  // namespace vx
