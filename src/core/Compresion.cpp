#include "core/Compresion.h"

#include <zlib.h>

#include "core/Texto.h"

namespace vx {
namespace {

struct Deflador {
    z_stream z{};
    Deflador() {
        if (deflateInit2(&z, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw ErrorCompresion("deflateInit2");
    }
    ~Deflador() { deflateEnd(&z); }
};

struct Inflador {
    z_stream z{};
    Inflador() {
        if (inflateInit2(&z, 15) != Z_OK) throw ErrorCompresion("inflateInit2");
    }
    ~Inflador() { inflateEnd(&z); }
};

}  // namespace

std::string comprimeBytes(std::string_view bytes) {
    Deflador d;
    std::string out(deflateBound(&d.z, static_cast<uLong>(bytes.size())), '\0');
    d.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    d.z.avail_in = static_cast<uInt>(bytes.size());
    d.z.next_out = reinterpret_cast<Bytef*>(out.data());
    d.z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&d.z, Z_FINISH) != Z_STREAM_END) throw ErrorCompresion("deflate");
    out.resize(d.z.total_out);
    return out;
}

std::string descomprimeBytes(std::string_view bytes, std::size_t limite) {
    Inflador f;
    std::string out;
    out.resize(std::min<std::size_t>(limite, std::max<std::size_t>(bytes.size() * 4, 256)));
    f.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    f.z.avail_in = static_cast<uInt>(bytes.size());
    while (true) {
        if (f.z.total_out == out.size()) {
            if (out.size() >= limite) throw ErrorLimiteCompresion("datos comprimidos demasiado grandes");
            out.resize(std::min(limite, out.size() * 2));
        }
        f.z.next_out = reinterpret_cast<Bytef*>(out.data() + f.z.total_out);
        f.z.avail_out = static_cast<uInt>(out.size() - f.z.total_out);
        const int r = inflate(&f.z, Z_NO_FLUSH);
        if (r == Z_STREAM_END) break;
        if (r == Z_BUF_ERROR && f.z.avail_out > 0) throw ErrorCompresion("datos comprimidos incompletos");
        if (r != Z_OK && r != Z_BUF_ERROR)
            throw ErrorCompresion(std::string("datos comprimidos dañados: ") + (f.z.msg ? f.z.msg : "zlib"));
    }
    out.resize(f.z.total_out);
    return out;
}

std::string comprime(std::string_view texto) { return cp1252AUtf8(comprimeBytes(utf8ACp1252(texto))); }

std::string descomprime(std::string_view texto, std::size_t limite) {
    return cp1252AUtf8(descomprimeBytes(utf8ACp1252(texto), limite));
}

}  // namespace vx
