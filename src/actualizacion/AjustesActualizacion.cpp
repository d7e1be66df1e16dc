/*
 * Builds the update parameters for the running program from the settings file, its own executable
 * folder, version and process id, plus its arguments kept in a mutex-guarded store set once at
 * program entry.
 */
#include "actualizacion/AjustesActualizacion.h"

#include <unistd.h>

#include <mutex>

#include "core/Carpeta.h"
#include "core/Texto.h"
#include "core/Version.h"
#include "db/ArchivoAjustes.h"

namespace vx {
namespace {

struct Argumentos {
    std::mutex candado;
    std::vector<std::string> valores;
};

Argumentos& argumentos() {
    // A function-local static is built on first use, so the store exists whichever of the two
    // functions runs first.
    static Argumentos a;
    return a;
}

}  // namespace

void fijaArgumentosPrograma(std::vector<std::string> valores) {
    std::lock_guard l(argumentos().candado);
    argumentos().valores = std::move(valores);
}

ParametrosActualizacion parametrosPrograma(const ArchivoAjustes& ajustes) {
    ParametrosActualizacion p;
    std::string servidor = recorta(ajustes.valor("actualizacion", "servidor"));
    if (!servidor.empty()) {
        if (servidor.back() != '/') servidor += '/';
        p.url = servidor + kRutaAreaActualizacion;
    }
    p.clavePublica = recorta(ajustes.valor("actualizacion", "clave_publica"));
    p.carpetaPrograma = rutaEjecutable().parent_path();
    p.versionActual = kVersionPrograma;
    // The helper is told to wait for this process before swapping the build in.
    p.esperaProceso = static_cast<long>(::getpid());
    // The lock pairs with `fijaArgumentosPrograma`, so a parameter set built on another thread
    // sees the whole vector.
    std::lock_guard l(argumentos().candado);
    p.argumentosPrograma = argumentos().valores;
    return p;
}

}  // namespace vx
