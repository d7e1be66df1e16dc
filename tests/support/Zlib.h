#pragma once
// zlib itself, as the deployed peers use it: the reference that the wire's
// compression is checked and measured against.
#include <zlib.h>

#include <stdexcept>
#include <string>

namespace vx::prueba {

inline std::string conZlib(const std::string& texto, int nivel) {
    uLongf n = compressBound(static_cast<uLong>(texto.size()));
    std::string out(n, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(texto.data()),
                  static_cast<uLong>(texto.size()), nivel) != Z_OK)
        throw std::runtime_error("compress2");
    out.resize(n);
    return out;
}

// `largo` is the expected size; one byte more of room shows a longer result.
inline std::string inflaConZlib(const std::string& comprimido, std::size_t largo) {
    std::string out(largo + 1, '\0');
    uLongf n = static_cast<uLongf>(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(comprimido.data()),
                   static_cast<uLong>(comprimido.size())) != Z_OK)
        throw std::runtime_error("uncompress");
    out.resize(n);
    return out;
}

}  // namespace vx::prueba
