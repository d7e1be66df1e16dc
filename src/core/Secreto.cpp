/*
 * Zeroes a string's whole buffer through a volatile pointer, then empties it.
 */
#include "core/Secreto.h"

namespace vx {

void borraMemoria(std::string& s) noexcept {
    volatile char* p = s.data();
    for (std::size_t i = 0; i < s.capacity(); ++i) p[i] = 0;
    s.clear();
}

}  // namespace vx
