/*
 * Decompresses arbitrary bytes with a 1 MiB limit and traps if the output is larger. Rejections by
 * ErrorCompresion count as handled input.
 */
#include <cstdint>
#include <string>

#include "core/Compresion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    const std::string bytes(reinterpret_cast<const char*>(datos), largo);
    try {
        const std::string claro = vx::descomprimeBytes(bytes, 1u << 20);
        if (claro.size() > (1u << 20)) __builtin_trap();
    } catch (const vx::ErrorCompresion&) {
    }
    return 0;
}
