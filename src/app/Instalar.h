#pragma once
// "VexlorCliente --instalar": the structure installer from the command line.
#include <string>

#include "core/Bitacora.h"

namespace vx {

// Creates or upgrades the replication structure of the company database
// `empresa` as the administrator `usuario` (password from ISC_PASSWORD, else
// asked without echo, else one line of standard input); 0 when it completed.
// 3 refused head office's database, 4 a newer structure.
struct OpcionesInstalacion {
    bool capturaCompleta = false;         // every capture trigger left active
    bool nuevaContrasenaReplica = false;  // a new password even for an existing replication user
};
int instalaEstructura(const std::string& empresa, const std::string& usuario, const OpcionesInstalacion& opciones,
                      Bitacora& log);

}  // namespace vx
