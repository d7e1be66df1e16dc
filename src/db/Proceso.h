#pragma once
// Process-wide values of the database layer: the kind of the last connection
// failure, the current company database and the replication user.
#include <string>
#include <vector>

#include "core/Secreto.h"

namespace vx {

// Kind of the last failure of a data-module connection routine; the main
// window decides from it whether to retry later.
enum TipoFallaConexion : int { kSinFalla = 0, kFallaRechazo = 1, kFallaServidor = 2 };
int tipoFallaConexion();
void fijaTipoFallaConexion(int tipo);

// The company database chosen by the user ("host/port:path" or a path).
std::string rutaEmpresa();
void fijaRutaEmpresa(std::string ruta);

// The replication user: the user whose writes the capture triggers ignore.
// Name and password are settings (the settings file); nothing is built in.
inline constexpr const char* kUsuarioReplicaPorOmision = "ORB_SYNC_USER";
inline constexpr const char* kRolErp = "USUARIO_MICROSIP";
struct UsuarioReplica {
    std::string nombre = kUsuarioReplicaPorOmision;
    Secreto password;
};
UsuarioReplica usuarioReplica();
void fijaUsuarioReplica(UsuarioReplica usuario);

}  // namespace vx
