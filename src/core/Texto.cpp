/*
 * Converts text between UTF-8 and the single-byte Latin-1 and Windows-1252 forms, and supplies
 * small string helpers: trimming, upper-casing, splitting and joining lines and comma lists,
 * log-safe text, and whole-number parsing and formatting. leeCodigo is the shared UTF-8 decoder.
 * It never fails, and any byte that does not start a valid sequence becomes the Latin-1 character
 * of that value. Windows-1252 to UTF-8 goes through a table built at compile time, and the reverse
 * goes through a search of the 32 special code points.
 */
#include "core/Texto.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>

namespace vx {
namespace {

// Windows-1252 0x80..0x9F. Unassigned bytes keep their C1 value.
constexpr std::array<char16_t, 32> kCp1252Alto = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The UTF-8 form of each Windows-1252 byte above 127 (two or three bytes).
struct Utf8DeByte {
    char bytes[3];
    std::uint8_t largo;
};

// Built at compile time. Byte 0xE9 becomes C3 A9 with largo 2, while a byte in 0x80..0x9F takes
// its code point from kCp1252Alto. All these code points are below 0x800 or 0x10000, so three
// bytes always suffice.
constexpr std::array<Utf8DeByte, 128> kUtf8DeCp1252 = [] {
    std::array<Utf8DeByte, 128> tabla{};
    for (unsigned b = 0x80; b <= 0xFF; ++b) {
        const char32_t c = b < 0xA0 ? kCp1252Alto[b - 0x80] : b;
        Utf8DeByte& u = tabla[b - 0x80];
        if (c < 0x800) {
            u = {{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0}, 2};
        } else {
            u = {{static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                  static_cast<char>(0x80 | (c & 0x3F))},
                 3};
        }
    }
    return tabla;
}();

unsigned char aCp1252(char32_t c) {
    // A code point in 0x80..0x9F maps back only when it appears in kCp1252Alto, which includes the
    // C1 values kept for unassigned bytes, so those bytes round-trip. Anything else outside one
    // byte becomes '?'.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    for (std::size_t i = 0; i < kCp1252Alto.size(); ++i)
        if (kCp1252Alto[i] == c) return static_cast<unsigned char>(0x80 + i);
    return '?';
}

bool esBlanco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

unsigned char mayuscula(unsigned char c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    return c;
}

}  // namespace

char32_t leeCodigo(std::string_view s, std::size_t& i) {
    // Requires i < s.size(). Example: C3 A9 at i = 0 gives extra 1, c = 0xE9 and i = 2.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) { ++i; return b0; }
    int extra = 0;
    char32_t c = 0;
    if ((b0 & 0xE0) == 0xC0) { extra = 1; c = b0 & 0x1F; }
    else if ((b0 & 0xF0) == 0xE0) { extra = 2; c = b0 & 0x0F; }
    else if ((b0 & 0xF8) == 0xF0) { extra = 3; c = b0 & 0x07; }
    else { ++i; return b0; }
    // The sequence's last byte is at i + extra and must exist; a truncated sequence yields its
    // lead byte and advances by one.
    if (i + extra >= s.size()) { ++i; return b0; }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) { ++i; return b0; }
        c = (c << 6) | (b & 0x3F);
    }
    // Overlong forms and surrogates are not valid UTF-8: read the byte alone.
    static constexpr char32_t kMinimo[] = {0, 0x80, 0x800, 0x10000};
    // For example, C0 80 decodes to 0, below the two-byte minimum of 0x80, so 0xC0 is returned and
    // only one byte is consumed.
    if (c < kMinimo[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) { ++i; return b0; }
    i += extra + 1;
    return c;
}

void agregaUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string utf8ALatin1(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) { out.push_back(utf8[i++]); continue; }
        const char32_t c = leeCodigo(utf8, i);
        out.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
    }
    return out;
}

std::string latin1AUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size() + latin1.size() / 8);
    for (const char ch : latin1) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) out.push_back(ch);
        else agregaUtf8(out, b);
    }
    return out;
}

void agregaCp1252(std::string& out, std::string_view utf8) {
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t j = i;  // an ASCII run goes at once
        while (j < utf8.size() && static_cast<unsigned char>(utf8[j]) < 0x80) ++j;
        out.append(utf8.data() + i, j - i);
        // leeCodigo moves j past the whole sequence, so the next ASCII run starts right after it.
        if (j < utf8.size()) out.push_back(static_cast<char>(aCp1252(leeCodigo(utf8, j))));
        i = j;
    }
}

std::string utf8ACp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    agregaCp1252(out, utf8);
    return out;
}

char32_t codigoCp1252(unsigned char b) {
    return b >= 0x80 && b < 0xA0 ? kCp1252Alto[b - 0x80] : b;
}

char* escribeDeCp1252(std::string_view bytes, char* w) {
    // Eight bytes at a time: ASCII words are copied at once, any other
    // byte's form comes from the table.
    const auto convierte = [](char c, char* w) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            *w = c;
            return w + 1;
        }
        const Utf8DeByte& u = kUtf8DeCp1252[b - 0x80];
        // All three table bytes are copied even when largo is 2. The surplus byte lies past the
        // returned end or is overwritten next, which is why the destination needs
        // kMaximoUtf8DeCp1252 bytes per input byte.
        std::memcpy(w, u.bytes, 3);
        return w + u.largo;
    };
    const char* r = bytes.data();
    const char* const fin = r + bytes.size();
    for (; fin - r >= 8; r += 8) {
        std::uint64_t palabra;
        std::memcpy(&palabra, r, 8);
        // A word with no high bit set is all ASCII and is copied unchanged; memcpy avoids an
        // unaligned read.
        if ((palabra & 0x8080808080808080ULL) == 0) {
            std::memcpy(w, r, 8);
            w += 8;
        } else {
            for (int k = 0; k < 8; ++k) w = convierte(r[k], w);
        }
    }
    for (; r < fin; ++r) w = convierte(*r, w);
    return w;
}

void agregaDeCp1252(std::string& out, std::string_view bytes) {
    // In pieces through a buffer on the stack: no fill of room never used.
    constexpr std::size_t kPieza = 256;
    // 768 bytes, since each 256-byte piece expands to at most three times its size.
    char buffer[kPieza * kMaximoUtf8DeCp1252];
    for (std::size_t desde = 0; desde < bytes.size(); desde += kPieza) {
        const char* fin = escribeDeCp1252(bytes.substr(desde, kPieza), buffer);
        out.append(buffer, static_cast<std::size_t>(fin - buffer));
    }
}

std::string cp1252AUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    agregaDeCp1252(out, bytes);
    return out;
}

std::string recorta(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && esBlanco(s[a])) ++a;
    while (b > a && esBlanco(s[b - 1])) --b;
    return std::string(s.substr(a, b - a));
}

std::string recortaDerecha(std::string_view s) {
    std::size_t b = s.size();
    while (b > 0 && s[b - 1] == ' ') --b;
    return std::string(s.substr(0, b));
}

std::string mayusculas(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) { out.push_back(static_cast<char>(mayuscula(b))); ++i; continue; }
        char32_t c = leeCodigo(s, i);
        // Latin-1 lower-case letters à..þ (but not ÷) upper-case by -0x20.
        if (c >= 0xE0 && c <= 0xFE && c != 0xF7) c -= 0x20;
        agregaUtf8(out, c);
    }
    return out;
}

bool empiezaCon(std::string_view s, std::string_view prefijo) {
    // substr clamps its length, so a prefix longer than s just compares unequal.
    return s.substr(0, prefijo.size()) == prefijo;
}

bool terminaCon(std::string_view s, std::string_view sufijo) {
    return s.size() >= sufijo.size() && s.substr(s.size() - sufijo.size()) == sufijo;
}

bool contieneSinMayusculas(std::string_view s, std::string_view parte) {
    // An empty part is found in any text.
    return mayusculas(s).find(mayusculas(parte)) != std::string::npos;
}

std::string textoImprimible(std::string_view texto, std::size_t maximo) {
    std::size_t largo = std::min(texto.size(), maximo);
    // Never end inside a UTF-8 sequence: drop its continuation bytes and lead.
    if (largo < texto.size()) {
        while (largo > 0 && (static_cast<unsigned char>(texto[largo]) & 0xC0) == 0x80) --largo;
    }
    // Example: 'a' then é (C3 A9) with maximo 2. The byte at index 2 is a continuation byte, so
    // largo drops to 1 and only 'a' is kept. Bytes of 0x80 and above are not replaced below.
    std::string r(texto.substr(0, largo));
    for (char& c : r) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = ' ';
    }
    return r;
}

std::vector<std::string> divideLineas(std::string_view texto) {
    std::vector<std::string> lineas;
    std::size_t inicio = 0;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c != '\r' && c != '\n') continue;
        lineas.emplace_back(texto.substr(inicio, i - inicio));
        // A CR directly followed by LF ends one line. "a\r\nb\n" gives a and b, "a\n\nb" gives a,
        // an empty line and b, and empty text gives no lines.
        if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
        inicio = i + 1;
    }
    if (inicio < texto.size()) lineas.emplace_back(texto.substr(inicio));
    return lineas;
}

std::string uneLineas(const std::vector<std::string>& lineas) {
    std::string texto;
    for (const auto& l : lineas) {
        texto += l;
        texto += "\r\n";
    }
    return texto;
}

std::string textoComas(const std::vector<std::string>& valores) {
    std::string out;
    for (std::size_t i = 0; i < valores.size(); ++i) {
        if (i) out.push_back(',');
        const auto& v = valores[i];
        // Empty values are not quoted, so a, empty, b joins as a,,b. A value such as a b is
        // wrapped in quotes, and each inner quote is doubled.
        const bool comillas = v.find_first_of(",\" \t") != std::string::npos;
        if (!comillas) { out += v; continue; }
        out.push_back('"');
        for (const char c : v) {
            if (c == '"') out.push_back('"');
            out.push_back(c);
        }
        out.push_back('"');
    }
    return out;
}

std::vector<std::string> divideComas(std::string_view texto) {
    std::vector<std::string> valores;
    if (texto.empty()) return valores;
    std::size_t i = 0;
    while (true) {
        std::string v;
        if (i < texto.size() && texto[i] == '"') {
            ++i;
            while (i < texto.size()) {
                if (texto[i] == '"') {
                    // A doubled quote inside quotes stands for one quote character; a missing
                    // closing quote takes the rest of the text.
                    if (i + 1 < texto.size() && texto[i + 1] == '"') { v.push_back('"'); i += 2; continue; }
                    ++i;
                    break;
                }
                v.push_back(texto[i++]);
            }
            while (i < texto.size() && texto[i] != ',') ++i;
        } else {
            while (i < texto.size() && texto[i] != ',') v.push_back(texto[i++]);
        }
        // Text between a closing quote and the next comma is discarded. A trailing comma yields a
        // last empty value, so a, gives a and an empty string.
        valores.push_back(std::move(v));
        if (i >= texto.size()) break;
        ++i;  // the comma
    }
    return valores;
}

long long numeroInicial(std::string_view texto) {
    const std::string t = recorta(texto);
    std::size_t i = 0;
    bool negativo = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negativo = t[i++] == '-';
    long long valor = 0;
    // Once valor exceeds kTope the loop stops, so valor * 10 + 9 never overflows. "12abc" gives 12
    // and "abc" gives 0.
    constexpr long long kTope = std::numeric_limits<long long>::max() / 10 - 10;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        if (valor > kTope) break;  // absurdly long numbers stop growing
        valor = valor * 10 + (t[i] - '0');
    }
    return negativo ? -valor : valor;
}

bool esEntero(std::string_view texto, long long& valor) {
    if (texto.empty()) return false;
    const char* inicio = texto.data();
    const char* fin = inicio + texto.size();
    // from_chars rejects a '+' sign, so it is skipped, and a lone '+' is then empty and refused.
    if (*inicio == '+') ++inicio;
    if (inicio == fin) return false;
    const auto [p, ec] = std::from_chars(inicio, fin, valor);
    // A value out of range makes from_chars report an error, so it returns false.
    return ec == std::errc() && p == fin;
}

std::string textoMiles(long long valor) {
    // -(valor + 1) + 1ULL gets the magnitude without negating LLONG_MIN, which would overflow.
    const std::string digitos = std::to_string(valor < 0 ? -(valor + 1) + 1ULL : static_cast<unsigned long long>(valor));
    std::string r = valor < 0 ? "-" : "";
    for (std::size_t i = 0; i < digitos.size(); ++i) {
        // A comma goes before each digit that has a multiple of three digits after it. 1234567
        // gets commas before positions 1 and 4, giving 1,234,567.
        if (i > 0 && (digitos.size() - i) % 3 == 0) r += ',';
        r += digitos[i];
    }
    return r;
}

}  // namespace vx
