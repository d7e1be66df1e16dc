/*
 * Reads a received row's columns by name through indiceCampo. A missing column reads as empty text
 * in campo and entero, and clears the parameter in asignaPorNombre. entero parses the trimmed text
 * and throws on anything outside the 32-bit range, so 2147483648 is rejected, naming the column
 * and quoting the received text.
 */
#include "engine/traspasos/CamposRecibidos.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

#include "core/Texto.h"
#include "db/fb/Sentencia.h"
#include "engine/aplicacion/ValoresFila.h"
#include "link/TablaMemoria.h"

namespace vx::traspasos {

std::string campo(TablaMemoria& t, const char* nombre) {
    const int i = t.indiceCampo(nombre);
    if (i < 0 || t.campo(static_cast<std::size_t>(i)).isNull()) return {};
    return recorta(t.campo(static_cast<std::size_t>(i)).asString());
}

int entero(TablaMemoria& t, const char* nombre) {
    long long v = 0;
    const std::string s = campo(t, nombre);
    if (!esEntero(s, v) || v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw std::runtime_error(std::string("Llegó ") + nombre + " no válido: [" + textoImprimible(s, 20) + "]");
    return static_cast<int>(v);
}

void asignaPorNombre(fb::Parametro& p, TablaMemoria& t, const char* nombre) {
    const int i = t.indiceCampo(nombre);
    if (i < 0) return p.clear();
    asignaCelda(p, t.campo(static_cast<std::size_t>(i)));
}

}  // namespace vx::traspasos
