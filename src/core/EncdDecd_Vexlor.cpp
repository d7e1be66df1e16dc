/*
 * Scrambles bytes into one printable line and back again. Encoding applies Base64, then pairwise
 * swaps with a character substitution, a marker, a padding replacement and a block exchange driven
 * by the length. decodificaTexto undoes these steps in reverse order. It relies on the exchange
 * being its own inverse and on substitution tables built at compile time. Faults in the Base64
 * layer throw ErrorCodificacion.
 */
#include "core/EncdDecd_Vexlor.h"

#include <array>

namespace vx {
namespace {

constexpr std::string_view kAlfabeto =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// One-to-one substitution of printable ASCII ('!' .. '~'): kDestino[i] is the
// image of character '!' + i. No Base64 character maps to '!' or '+'.
constexpr std::string_view kDestino =
    "y_P~On3=KE8!0#,xglk/Q\"`pmsdGX^q&u:ZS9?IvLU6}Vjb.[NW\\;z{TY@2*)(t14|JAD>cR'7hBro]-HFea5<%iCMw$f+";
static_assert(kDestino.size() == 94);

// Both substitution tables start as the identity, so bytes outside '!'..'~' pass through
// unchanged. inversa undoes directa only while kDestino holds each printable character exactly
// once. valor64 stays -1 for every byte outside the alphabet.
struct Tablas {
    std::array<char, 256> directa{};
    std::array<char, 256> inversa{};
    std::array<signed char, 256> valor64{};
    constexpr Tablas() {
        for (int c = 0; c < 256; ++c) {
            directa[c] = static_cast<char>(c);
            inversa[c] = static_cast<char>(c);
            valor64[c] = -1;
        }
        for (std::size_t i = 0; i < kDestino.size(); ++i) {
            const auto origen = static_cast<unsigned char>('!' + i);
            const auto destino = static_cast<unsigned char>(kDestino[i]);
            directa[origen] = static_cast<char>(destino);
            inversa[destino] = static_cast<char>(origen);
        }
        for (std::size_t i = 0; i < kAlfabeto.size(); ++i)
            valor64[static_cast<unsigned char>(kAlfabeto[i])] = static_cast<signed char>(i);
    }
};
constexpr Tablas kTablas;

constexpr char kMarcaPares = '+';
constexpr char kRelleno = '!';

// Swaps each run of b characters with the next one, pair by pair from the start, and leaves a tail
// shorter than a pair untouched. b depends only on the length, which the swap keeps, so running it
// twice restores the text.
void intercambiaBloques(std::string& t) {
    const std::size_t l = t.size();
    const std::size_t b = longitudBloque(l);
    if (l <= b) return;
    for (std::size_t p = 0; p < l - b; p += 2 * b)
        std::swap_ranges(t.begin() + p, t.begin() + p + b, t.begin() + p + b);
}

}  // namespace

// The cast to unsigned char keeps negative char values inside the tables.
char sustituye(char c) { return kTablas.directa[static_cast<unsigned char>(c)]; }
char restituye(char c) { return kTablas.inversa[static_cast<unsigned char>(c)]; }

// A block length from the text's length such that the last pair of runs is
// always complete (length mod 2B <= B), so the exchange undoes itself.
std::size_t longitudBloque(std::size_t longitud) {
    // A remainder above b would let the last swap run past the end, so b shrinks until it fits; b
    // = 1 always fits. Example: length 30 gives 3 + 4 = 7, and 30 mod 14 = 2 <= 7. So runs 0-6 and
    // 7-13 swap, then 14-20 and 21-27, and the last 2 characters stay. Length 10 gives 13, which
    // is longer than the text, so nothing swaps.
    std::size_t b = 3 + longitud % 13;
    while (b > 1 && longitud % (2 * b) > b) --b;
    return b;
}

std::string base64Codifica(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Whole three-byte groups come first; i + 2 < size keeps the reads inside the input.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(kAlfabeto[v >> 18]);
        out.push_back(kAlfabeto[(v >> 12) & 63]);
        out.push_back(kAlfabeto[(v >> 6) & 63]);
        out.push_back(kAlfabeto[v & 63]);
    }
    // One leftover byte gives two characters and "==", two leftover bytes give three characters
    // and "=".
    const std::size_t resto = bytes.size() - i;
    if (resto) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (resto == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out.push_back(kAlfabeto[v >> 18]);
        out.push_back(kAlfabeto[(v >> 12) & 63]);
        out.push_back(resto == 2 ? kAlfabeto[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

std::string base64Decodifica(std::string_view texto) {
    // Only whole four-character groups are accepted, so unpadded input throws.
    if (texto.size() % 4 != 0) throw ErrorCodificacion("Base64: longitud inválida");
    std::string out;
    out.reserve(texto.size() / 4 * 3);
    for (std::size_t i = 0; i < texto.size(); i += 4) {
        const bool ultimo = i + 4 == texto.size();
        int relleno = 0;
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = texto[i + k];
            int d;
            // '=' counts as padding only in the third or fourth place of the last group. A data
            // character after it throws, and a '=' anywhere else fails as an invalid character.
            if (c == '=' && ultimo && k >= 2) {
                ++relleno;
                d = 0;
            } else {
                if (relleno) throw ErrorCodificacion("Base64: relleno inválido");
                d = kTablas.valor64[static_cast<unsigned char>(c)];
                if (d < 0) throw ErrorCodificacion("Base64: carácter inválido");
            }
            v = (v << 6) | static_cast<unsigned>(d);
        }
        // Each padding sign drops one output byte, so "QQ==" yields a single byte.
        out.push_back(static_cast<char>(v >> 16));
        if (relleno < 2) out.push_back(static_cast<char>((v >> 8) & 0xFF));
        if (relleno < 1) out.push_back(static_cast<char>(v & 0xFF));
    }
    return out;
}

std::string codificaTexto(std::string_view texto) {
    std::string t = base64Codifica(texto);
    // Base64 output length is a multiple of four, so only empty input skips this step and every
    // non-empty text gets the marker.
    if (t.size() > 3) {
        for (std::size_t i = 0; i + 1 < t.size(); i += 2) {
            const char a = t[i];
            t[i] = sustituye(t[i + 1]);
            t[i + 1] = sustituye(a);
        }
        if (t.size() % 2) t.back() = sustituye(t.back());
        // The marker tells decodificaTexto that the pair step was applied.
        t.push_back(kMarcaPares);
    }
    const char rellenoSustituido = sustituye('=');
    // decodificaTexto turns every '!' back into the substituted '=', so the round trip needs no
    // other character to become '!'.
    for (char& c : t)
        if (c == rellenoSustituido) c = kRelleno;
    intercambiaBloques(t);
    return t;
}

std::string decodificaTexto(std::string_view texto) {
    if (texto.empty()) return {};
    std::string t(texto);
    // The block exchange is undone first, because it was the last encoding step; only then is the
    // marker at the end.
    intercambiaBloques(t);
    if (t.back() == kMarcaPares) {
        t.pop_back();
        const char rellenoSustituido = sustituye('=');
        for (char& c : t)
            if (c == kRelleno) c = rellenoSustituido;
        // Swapping back and then applying the inverse table undoes the encoding's
        // swap-then-substitute, since each pair's members only trade places.
        for (std::size_t i = 0; i + 1 < t.size(); i += 2) {
            const char a = t[i];
            t[i] = restituye(t[i + 1]);
            t[i + 1] = restituye(a);
        }
        if (t.size() % 2) t.back() = restituye(t.back());
    }
    return base64Decodifica(t);
}

}  // namespace vx
