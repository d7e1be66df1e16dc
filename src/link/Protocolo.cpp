/*
 * Builds and checks the handshake values: the branch's greeting (protocol version, branch id, UTC
 * time, random token), the server's challenge, and HMAC-SHA256 proofs keyed by the access key.
 * Random values are 16 bytes from OpenSSL's RAND_bytes written as lowercase hex. The parsers check
 * the layout strictly (exact counts, decimal digits, 32 lowercase hex digits) before they fill a
 * Saludo. Proofs differ by a label ("cliente", "servidor", "nombre"), so one side's proof cannot
 * stand for the other's, and they are compared in constant time. New access keys are made here as
 * well.
 */
#include "link/Protocolo.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "core/EncdDecd_Vexlor.h"
#include "core/Texto.h"

namespace vx::protocolo {
namespace {

using namespace std::chrono;

constexpr std::size_t kBytesAzar = 16;
constexpr std::size_t kBytesClave = 24;

// Two lowercase digits per byte, high nibble first; 0xA5 gives "a5".
std::string hex(const unsigned char* b, std::size_t n) {
    static constexpr char kDigitos[] = "0123456789abcdef";
    std::string r;
    for (std::size_t i = 0; i < n; ++i) {
        r.push_back(kDigitos[b[i] >> 4]);
        r.push_back(kDigitos[b[i] & 15]);
    }
    return r;
}

// Only lowercase digits pass, matching what hex produces, so an uppercase token is refused.
bool esHex(std::string_view s, std::size_t largo) {
    return s.size() == largo && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

bool sonDigitos(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string azarHex() {
    unsigned char b[kBytesAzar];
    if (RAND_bytes(b, sizeof b) != 1) throw std::runtime_error("RAND_bytes");
    return hex(b, sizeof b);
}

// The signed text is label|version|sucursal|fecha|ficha|reto followed by any extra. Both sides
// must join it identically, so the field order here is part of the protocol. The SHA-256 output is
// 32 bytes, giving 64 hex characters.
std::string hmac(const Secreto& clave, std::string_view etiqueta, const Saludo& s, std::string_view extra = {}) {
    std::string datos = std::string(etiqueta) + "|" + s.version + "|" + s.sucursal + "|" + s.fecha + "|" + s.ficha +
                        "|" + s.reto;
    datos.append(extra);
    unsigned char salida[EVP_MAX_MD_SIZE];
    unsigned int largo = 0;
    if (!HMAC(EVP_sha256(), clave.valor().data(), static_cast<int>(clave.valor().size()),
              reinterpret_cast<const unsigned char*>(datos.data()), datos.size(), salida, &largo))
        throw std::runtime_error("HMAC");
    return hex(salida, largo);
}

// The instant of a "yyyymmddhhnnss" UTC text; false when it is not a valid one.
bool instante(std::string_view fecha, system_clock::time_point& t) {
    // The length and digit checks come first, so std::stoi below only ever sees 2- or 4-digit
    // strings and cannot throw.
    if (fecha.size() != 14 || !sonDigitos(fecha)) return false;
    auto num = [&](std::size_t desde, std::size_t n) { return std::stoi(std::string(fecha.substr(desde, n))); };
    const year_month_day dia{year{num(0, 4)}, month{static_cast<unsigned>(num(4, 2))},
                             day{static_cast<unsigned>(num(6, 2))}};
    const int h = num(8, 2), m = num(10, 2), sg = num(12, 2);
    // year_month_day::ok rejects month 13 or day 31 of a 30-day month; the hour, minute and second
    // limits are checked by hand.
    if (!dia.ok() || h > 23 || m > 59 || sg > 59) return false;
    t = sys_days{dia} + hours{h} + minutes{m} + seconds{sg};
    return true;
}

}  // namespace

// Negative branch ids are sent as "0". floor<days> gives the UTC midnight of ahora, and hh_mm_ss
// splits the remainder. The format yields exactly the 14 digits that instante accepts.
Saludo nuevoSaludo(int sucursal, system_clock::time_point ahora) {
    Saludo s;
    s.version = kVersionProtocolo;
    s.sucursal = std::to_string(std::max(sucursal, 0));
    const auto dias = floor<days>(ahora);
    const year_month_day d{dias};
    const hh_mm_ss h{floor<seconds>(ahora - dias)};
    char fecha[32];
    std::snprintf(fecha, sizeof fecha, "%04d%02u%02u%02d%02d%02d", static_cast<int>(d.year()),
                  static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()), static_cast<int>(h.hours().count()),
                  static_cast<int>(h.minutes().count()), static_cast<int>(h.seconds().count()));
    s.fecha = fecha;
    s.ficha = azarHex();
    return s;
}

// The order is the one leeSaludo expects. The challenge is not sent here; it travels in its own
// message.
std::vector<std::string> parametros(const Saludo& s) { return {s.version, s.sucursal, s.fecha, s.ficha}; }

bool leeSaludo(const std::vector<std::string>& p, Saludo& s) {
    system_clock::time_point t;
    // The branch id may have at most 9 digits, so sucursalDe's std::stoi stays within int
    // (999999999 < 2147483647).
    if (p.size() != 4 || p[0] != kVersionProtocolo || p[1].empty() || p[1].size() > 9 || !sonDigitos(p[1]) ||
        !instante(p[2], t) || !esHex(p[3], 2 * kBytesAzar))
        return false;
    // The challenge is reset to empty, so no value from an earlier handshake carries over.
    s = {p[0], p[1], p[2], p[3], {}};
    return true;
}

int sucursalDe(const Saludo& s) { return s.sucursal.empty() ? 0 : std::stoi(s.sucursal); }

bool dentroDeVentana(const Saludo& s, system_clock::time_point ahora, seconds tolerancia) {
    system_clock::time_point t;
    if (!instante(s.fecha, t)) return false;
    // The absolute difference, so a branch clock either ahead or behind is held to the same
    // tolerance.
    const auto diferencia = t > ahora ? t - ahora : ahora - t;
    return diferencia <= tolerancia;
}

std::string nuevoReto() { return azarHex(); }

bool leeReto(const std::vector<std::string>& p, Saludo& s) {
    if (p.size() != 1 || !esHex(p[0], 2 * kBytesAzar)) return false;
    s.reto = p[0];
    return true;
}

std::string pruebaCliente(const Secreto& clave, const Saludo& s) { return hmac(clave, "cliente", s); }
std::string pruebaServidor(const Secreto& clave, const Saludo& s) { return hmac(clave, "servidor", s); }

bool mismaPrueba(std::string_view a, std::string_view b) {
    // CRYPTO_memcmp runs in time independent of where the bytes differ; the length test first
    // keeps it within both buffers.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string pruebaNombreSucursal(const Secreto& clave, const Saludo& s, std::string_view nombre) {
    // The name is trimmed and upper-cased before signing, so " norte " and "NORTE" give the same
    // proof.
    return codificaTexto(hmac(clave, "nombre", s, "|" + mayusculas(recorta(nombre))));
}

bool verificaNombreSucursal(std::string_view prueba, const Secreto& clave, const Saludo& s, std::string_view nombre) {
    std::string r;
    try {
        // A proof that does not decode is answered with false instead of letting the exception
        // escape.
        r = decodificaTexto(prueba);
    } catch (const ErrorCodificacion&) {
        return false;
    }
    return mismaPrueba(r, hmac(clave, "nombre", s, "|" + mayusculas(recorta(nombre))));
}

Secreto nuevaClaveAcceso() {
    unsigned char b[kBytesClave];
    // 24 bytes encode to exactly 32 base64 characters with no '=' padding.
    if (RAND_bytes(b, sizeof b) != 1) throw std::runtime_error("RAND_bytes");
    std::string texto = base64Codifica(std::string_view(reinterpret_cast<const char*>(b), sizeof b));
    // The raw random bytes are wiped from the stack once encoded.
    OPENSSL_cleanse(b, sizeof b);
    // '+' and '/' become '-' and '_' (base64url), so the key has no characters that are awkward to
    // type or to put in a configuration line.
    for (char& c : texto) c = c == '+' ? '-' : c == '/' ? '_' : c;
    return Secreto(std::move(texto));
}

}  // namespace vx::protocolo
