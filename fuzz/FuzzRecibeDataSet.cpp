/*
 * Feeds arbitrary bytes to recibeDataSet into an in-memory table, and traps if a rejected dataset
 * leaves the link connected.
 */
#include <cstdint>
#include <string_view>

#include "ApoyoFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    auto e = vx::fuzz::entrada(std::string_view(reinterpret_cast<const char*>(datos), largo));
    // The caps are 2^16 = 65,536 here and 2^20 = 1,048,576 on the next line.
    e.transporte->limites.bloqueDatos = 1u << 16;
    e.transporte->limites.textoDatos = 1u << 20;
    vx::TablaMemoria tabla("T");
    try {
        // The input length's parity picks the third argument, so both of its values get exercised.
        e.transporte->recibeDataSet(tabla, true, largo % 2 == 0);
    } catch (const vx::OrbTransportException&) {
        // A bad dataset takes the link down; nothing else may happen.
        if (e.transporte->fConectado) __builtin_trap();
    }
    return 0;
}
