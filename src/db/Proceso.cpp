/*
 * Holds the values behind Proceso.h's getters and setters: the failure kind in an atomic, the
 * company path and the replication user behind one mutex. Getters return copies, so no caller
 * keeps a reference into shared state.
 */
#include "db/Proceso.h"

#include <atomic>
#include <mutex>

namespace vx {
namespace {
std::atomic<int> gTipoFalla{kSinFalla};
std::mutex gCandado;
std::string gRutaEmpresa;
UsuarioReplica gUsuario;
}  // namespace

int tipoFallaConexion() { return gTipoFalla.load(); }
void fijaTipoFallaConexion(int tipo) { gTipoFalla = tipo; }

std::string rutaEmpresa() {
    std::lock_guard l(gCandado);
    return gRutaEmpresa;
}

void fijaRutaEmpresa(std::string ruta) {
    std::lock_guard l(gCandado);
    gRutaEmpresa = std::move(ruta);
}

UsuarioReplica usuarioReplica() {
    std::lock_guard l(gCandado);
    return gUsuario;
}

void fijaUsuarioReplica(UsuarioReplica usuario) {
    std::lock_guard l(gCandado);
    gUsuario = std::move(usuario);
}

}  // namespace vx
