#include "ui/Recursos.h"

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registraRecursos() { Q_INIT_RESOURCE(vx_ui); }

namespace vx {

void inicializaRecursosUI() {
    static std::once_flag una;
    std::call_once(una, registraRecursos);
}

}  // namespace vx
