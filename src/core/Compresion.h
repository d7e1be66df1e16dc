#pragma once
// zlib stream compression of the wire (RFC 1950: deflate with a 32 KiB
// window and the Adler-32 trailer), through libdeflate's whole-buffer codec.
// Any zlib inflate reads what this writes, and this reads what zlib's
// deflate writes at any level.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vx {

class ErrorCompresion : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The inflated data would pass the caller's bound.
class ErrorLimiteCompresion : public ErrorCompresion {
public:
    using ErrorCompresion::ErrorCompresion;
};

// Largest inflated size accepted unless a caller asks for another bound.
inline constexpr std::size_t kLimiteDescompresion = 16u << 20;

// libdeflate's level 6 writes smaller streams of the dataset text than zlib's
// level 9, at a fifth of its time (bench_datos).
inline constexpr int kNivelCompresion = 6;

std::string comprimeBytes(std::string_view bytes);
// Throws ErrorCompresion on corrupt or truncated data, ErrorLimiteCompresion
// when the result would exceed `limite` bytes.
std::string descomprimeBytes(std::string_view bytes, std::size_t limite = kLimiteDescompresion);

// Text forms: the text goes through the wire's code page before deflate, and
// each compressed byte comes back as the code page's character for it.
std::string comprime(std::string_view texto);
std::string descomprime(std::string_view texto, std::size_t limite = kLimiteDescompresion);

}  // namespace vx
