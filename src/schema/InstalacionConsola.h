#pragma once
// The structure installer run from a command line ("--instalar" of the
// client and of the server): connects as the administrator and runs it.
#include <functional>
#include <string>

#include "core/Bitacora.h"
#include "core/Secreto.h"
#include "schema/Instalador.h"

namespace vx::esquema {

// The administrator's password: ISC_PASSWORD, else asked on the terminal
// without echo, else one line of standard input.
Secreto pideContrasenaAdministrador();

// Creates or upgrades the replication structure of `empresa` as the
// administrator `usuario`; `ajusta` sets the installer's options and may run
// more work on the connection once the structure is complete. 0 when done.
int instalaDesdeConsola(const std::string& empresa, const std::string& usuario, Bitacora& log,
                        const std::function<void(InstaladorEstructura&)>& ajusta = {},
                        const std::function<void(fb::Database&)>& despues = {});

}  // namespace vx::esquema
