#include "engine/metadatos/AliasTablas.h"

namespace vx {
namespace {

constexpr int kUltimoNumero = 989;

std::string baseDe(const std::string& tabla) {
    const char c = tabla.empty() ? 'X' : tabla.front();
    if (c >= 'A' && c <= 'Z') return std::string(1, c);
    if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(c - 32));
    return "X";
}

}  // namespace

std::string AliasTablas::obten(const std::string& tabla, bool reusar) {
    if (reusar) {
        const auto it = primero_.find(tabla);
        if (it != primero_.end()) return it->second;
    }
    // The candidates of one base are taken in order, and bases of different
    // lengths never produce the same text, so a count per base is enough.
    std::string base = baseDe(tabla);
    while (usados_[base] >= kUltimoNumero) base += base.front();
    const int n = ++usados_[base];
    std::string alias = n == 1 ? base : base + std::to_string(n);
    primero_.try_emplace(tabla, alias);
    ++total_;
    return alias;
}

void AliasTablas::vacia() {
    primero_.clear();
    usados_.clear();
    total_ = 0;
}

}  // namespace vx
