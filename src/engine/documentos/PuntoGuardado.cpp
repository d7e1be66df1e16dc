/*
 * Opens a named savepoint on the application transaction, then either releases it or rolls back to
 * it, once. The destructor rolls back whatever was not released and swallows any error there.
 */
#include "engine/documentos/PuntoGuardado.h"

#include "engine/TorbSQL.h"

namespace vx {
namespace {
thread_local int gNivel = 0;  // nesting depth: the names of nested savepoints differ
}

PuntoGuardado::PuntoGuardado(TorbSQL& m) : m_(m), nombre_("VX_PASO_" + std::to_string(++gNivel)) {
    try {
        ejecuta("SAVEPOINT " + nombre_);
    } catch (...) {
        // A throwing constructor never reaches the destructor, so the per-thread depth is undone
        // here instead.
        --gNivel;
        throw;
    }
}

PuntoGuardado::~PuntoGuardado() {
    try {
        if (abierto_) deshaz();
    } catch (...) {
    }
    --gNivel;
}

void PuntoGuardado::libera() {
    if (!abierto_) return;
    abierto_ = false;
    ejecuta("RELEASE SAVEPOINT " + nombre_ + " ONLY");
}

void PuntoGuardado::deshaz() {
    if (!abierto_) return;
    abierto_ = false;
    ejecuta("ROLLBACK TO SAVEPOINT " + nombre_);
}

void PuntoGuardado::ejecuta(const std::string& orden) { m_.sentenciaAplicacion(orden).exec(); }

}  // namespace vx
