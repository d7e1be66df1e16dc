/*
 * Turns a password into a stored text and back. CifraContrasena Base64-encodes the password,
 * writes two random header symbols, then maps each Base64 byte plus a rising step to two symbols
 * of the sixteen-symbol table. DescifraContrasena walks the pairs with the same step and
 * Base64-decodes the result. Both sides must advance the step the same way (start at the second
 * header symbol's index, +2 per byte, wrap at kPasoMaximo), or every byte after the first mismatch
 * decodes wrong.
 */
#include "db/ContrasenaServidor.h"

#include <random>
#include <stdexcept>
#include <string_view>

#include "core/EncdDecd_Vexlor.h"

namespace vx {
namespace {

// Sixteen symbols for the two halves of each scrambled byte.
constexpr std::string_view kSimbolos = "kQ7xW2mZ9pLc4RtV";
constexpr int kPasoMaximo = 32;

// Gives the index of `c` in the table (0 to 15), the inverse of the lookup in CifraContrasena; any
// other character cannot come from there, so it throws.
int valorSimbolo(char c) {
    const auto p = kSimbolos.find(c);
    if (p == std::string_view::npos) throw std::invalid_argument("contraseña guardada inválida");
    return static_cast<int>(p);
}

}  // namespace

std::string CifraContrasena(const Secreto& password) {
    // One generator per thread, seeded once, so concurrent callers share no generator state.
    static thread_local std::mt19937 azar{std::random_device{}()};
    const int primero = static_cast<int>(azar() % kSimbolos.size());
    const int desplazamiento = static_cast<int>(azar() % kSimbolos.size());
    std::string base = base64Codifica(password.valor());
    std::string r;
    r.push_back(kSimbolos[static_cast<std::size_t>(primero)]);
    r.push_back(kSimbolos[static_cast<std::size_t>(desplazamiento)]);
    int paso = desplazamiento;
    for (const char c : base) {
        // Example: Base64 'Q' (81) with paso 3 gives x = 84 = 0x54, written as the symbols at
        // indexes 5 and 4; the next character then uses paso 5.
        const int x = (static_cast<unsigned char>(c) + paso) & 0xFF;
        r.push_back(kSimbolos[static_cast<std::size_t>(x >> 4)]);
        r.push_back(kSimbolos[static_cast<std::size_t>(x & 15)]);
        paso = (paso + 2) % kPasoMaximo;
    }
    borraMemoria(base);
    return r;
}

Secreto DescifraContrasena(const std::string& guardada) {
    // Two header symbols followed by whole pairs: an odd length, or fewer than two characters,
    // cannot be a CifraContrasena output.
    if (guardada.size() < 2 || guardada.size() % 2 != 0) throw std::invalid_argument("contraseña guardada inválida");
    // The first symbol is only checked to be in the table; its value plays no part in decoding.
    valorSimbolo(guardada[0]);
    int paso = valorSimbolo(guardada[1]);
    std::string base;
    for (std::size_t i = 2; i < guardada.size(); i += 2) {
        const int x = valorSimbolo(guardada[i]) << 4 | valorSimbolo(guardada[i + 1]);
        // Subtracting modulo 256 undoes the addition made in CifraContrasena.
        base.push_back(static_cast<char>((x - paso) & 0xFF));
        paso = (paso + 2) % kPasoMaximo;
    }
    try {
        Secreto claro(base64Decodifica(base));
        borraMemoria(base);
        return claro;
    } catch (const ErrorCodificacion&) {
        borraMemoria(base);
        throw std::invalid_argument("contraseña guardada inválida");
    }
}

}  // namespace vx
