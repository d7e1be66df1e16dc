/*
 * Delivers the input over a loopback transport and caps the parameter block and text sizes. It
 * traps if leeParams returns more text than the cap allows.
 */
#include <cstdint>
#include <string_view>

#include "ApoyoFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    auto e = vx::fuzz::entrada(std::string_view(reinterpret_cast<const char*>(datos), largo));
    e.transporte->limites.bloqueParametros = 1u << 16;
    e.transporte->limites.textoParametros = 1u << 20;
    const std::string texto = e.transporte->leeParams();
    if (texto.size() > (1u << 20)) __builtin_trap();
    return 0;
}
