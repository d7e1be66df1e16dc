#pragma once
// zlib stream compression of the wire: deflate level 9, window bits 15,
// memory level 8, default strategy.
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

std::string comprimeBytes(std::string_view bytes);
// Throws ErrorCompresion on corrupt or truncated data, ErrorLimiteCompresion
// when the result would exceed `limite` bytes.
std::string descomprimeBytes(std::string_view bytes, std::size_t limite = kLimiteDescompresion);

// Text forms: the text goes through the wire's code page before deflate, and
// each compressed byte comes back as the code page's character for it.
std::string comprime(std::string_view texto);
std::string descomprime(std::string_view texto, std::size_t limite = kLimiteDescompresion);

}  // namespace vx
