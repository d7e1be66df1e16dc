/*
 * Feeds arbitrary bytes to decodificaTexto. Any text it accepts must come back unchanged after an
 * encode and decode round trip, and rejections by ErrorCodificacion are ignored.
 */
#include <cstdint>
#include <string>

#include "core/EncdDecd_Vexlor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    const std::string texto(reinterpret_cast<const char*>(datos), largo);
    try {
        const std::string claro = vx::decodificaTexto(texto);
        // Whatever decodes must encode and decode to itself.
        if (vx::decodificaTexto(vx::codificaTexto(claro)) != claro) __builtin_trap();
    } catch (const vx::ErrorCodificacion&) {
    }
    return 0;
}
