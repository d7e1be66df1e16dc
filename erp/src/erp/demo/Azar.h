#pragma once
// Deterministic pseudo-random numbers for the demo data: the same inputs give
// the same numbers on every machine and compiler (no std distributions).
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

namespace vx::erp::demo {

// splitmix64: a well-mixed 64-bit value from any 64-bit value.
constexpr std::uint64_t mezcla(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// The value of row `i` of the series `serie`.
constexpr std::uint64_t azar(std::uint64_t serie, std::uint64_t i) { return mezcla(mezcla(serie) ^ i); }

// A number from `minimo` to `maximo` for row `i` of the series `serie`.
constexpr std::size_t entre(std::uint64_t serie, std::uint64_t i, std::size_t minimo, std::size_t maximo) {
    return minimo + static_cast<std::size_t>(azar(serie, i) % (maximo - minimo + 1));
}

// 0, 1 ... n-1 shuffled by `semilla` (Fisher-Yates); semilla 0 keeps the order.
inline std::vector<std::size_t> ordenAleatorio(std::size_t n, std::uint64_t semilla) {
    std::vector<std::size_t> orden(n);
    std::iota(orden.begin(), orden.end(), std::size_t{0});
    if (semilla == 0) return orden;
    for (std::size_t i = n; i > 1; --i) std::swap(orden[i - 1], orden[azar(semilla, i) % i]);
    return orden;
}

}  // namespace vx::erp::demo
