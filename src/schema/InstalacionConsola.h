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

// Exit codes besides 0 (done) and 1 (failed, the log says why): the
// database was refused before anything changed.
inline constexpr int kSalidaBaseDeServidor = 3;      // head office's database
inline constexpr int kSalidaEstructuraMasNueva = 4;  // its structure is newer than this program's
int codigoSalida(InstaladorEstructura::Rechazo rechazo);

// Creates or upgrades the replication structure of `empresa` as the
// administrator `usuario`; `ajusta` sets the installer's options and may run
// more work on the connection once the structure is complete. 0 when done,
// else one of the exit codes above.
int instalaDesdeConsola(const std::string& empresa, const std::string& usuario, Bitacora& log,
                        const std::function<void(InstaladorEstructura&)>& ajusta = {},
                        const std::function<void(fb::Database&)>& despues = {});

}  // namespace vx::esquema
