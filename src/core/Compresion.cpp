#include "core/Compresion.h"

#include <libdeflate.h>

#include <algorithm>
#include <memory>

#include "core/Texto.h"

namespace vx {
namespace {

struct LiberaCompresor {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct LiberaDescompresor {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// One compressor and one decompressor per thread: libdeflate's are not
// shared between threads, and allocating the compressor's tables for every
// block would cost more than small blocks take to compress.
libdeflate_compressor& compresor() {
    thread_local const std::unique_ptr<libdeflate_compressor, LiberaCompresor> c(
        libdeflate_alloc_compressor(kNivelCompresion));
    if (!c) throw ErrorCompresion("no hay memoria para comprimir");
    return *c;
}

libdeflate_decompressor& descompresor() {
    thread_local const std::unique_ptr<libdeflate_decompressor, LiberaDescompresor> d(
        libdeflate_alloc_decompressor());
    if (!d) throw ErrorCompresion("no hay memoria para descomprimir");
    return *d;
}

// The stream does not carry its inflated size: the first try gets room for
// what a block of the wire usually holds, and each failed try four times as
// much, never more than the caller's bound (so the tries together cost less
// than twice the bound).
std::size_t primerEspacio(std::size_t comprimidos, std::size_t limite) {
    return std::min(limite, std::max<std::size_t>(comprimidos * 8, 64u << 10));
}

}  // namespace

std::string comprimeBytes(std::string_view bytes) {
    libdeflate_compressor& c = compresor();
    std::string out(libdeflate_zlib_compress_bound(&c, bytes.size()), '\0');
    const std::size_t n = libdeflate_zlib_compress(&c, bytes.data(), bytes.size(), out.data(), out.size());
    if (n == 0) throw ErrorCompresion("deflate");
    out.resize(n);
    return out;
}

std::string descomprimeBytes(std::string_view bytes, std::size_t limite) {
    libdeflate_decompressor& d = descompresor();
    for (std::size_t espacio = primerEspacio(bytes.size(), limite);; espacio = std::min(limite, espacio * 4)) {
        // Uninitialised room: filling it first would cost more than the copy
        // of what was inflated.
        const std::unique_ptr<char[]> out(new char[espacio]);
        std::size_t escritos = 0;
        const libdeflate_result r =
            libdeflate_zlib_decompress_ex(&d, bytes.data(), bytes.size(), out.get(), espacio, nullptr, &escritos);
        if (r == LIBDEFLATE_SUCCESS) return std::string(out.get(), escritos);
        if (r != LIBDEFLATE_INSUFFICIENT_SPACE) throw ErrorCompresion("datos comprimidos dañados o incompletos");
        if (espacio >= limite) throw ErrorLimiteCompresion("datos comprimidos demasiado grandes");
    }
}

std::string comprime(std::string_view texto) { return cp1252AUtf8(comprimeBytes(utf8ACp1252(texto))); }

std::string descomprime(std::string_view texto, std::size_t limite) {
    return cp1252AUtf8(descomprimeBytes(utf8ACp1252(texto), limite));
}

}  // namespace vx
