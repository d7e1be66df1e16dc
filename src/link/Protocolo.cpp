#include "link/Protocolo.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cstdio>
#include <random>
#include <stdexcept>

#include "core/EncdDecd_Vexlor.h"
#include "core/Texto.h"

namespace vx::protocolo {
namespace {

std::string hex(const unsigned char* b, std::size_t n) {
    static constexpr char kDigitos[] = "0123456789abcdef";
    std::string r;
    for (std::size_t i = 0; i < n; ++i) {
        r.push_back(kDigitos[b[i] >> 4]);
        r.push_back(kDigitos[b[i] & 15]);
    }
    return r;
}

std::string hmac(const Secreto& clave, std::string_view etiqueta, const Saludo& s) {
    const std::string datos = std::string(etiqueta) + "|" + s.version + "|" + s.fecha + "|" + s.ficha;
    unsigned char salida[EVP_MAX_MD_SIZE];
    unsigned int largo = 0;
    if (!HMAC(EVP_sha256(), clave.valor().data(), static_cast<int>(clave.valor().size()),
              reinterpret_cast<const unsigned char*>(datos.data()), datos.size(), salida, &largo))
        throw std::runtime_error("HMAC");
    return hex(salida, largo);
}

unsigned azar() {
    static thread_local std::mt19937 g{std::random_device{}()};
    return g();
}

}  // namespace

Saludo nuevoSaludo(const Secreto& password, const FechaCivil& ahora) {
    Saludo s;
    s.version = kVersionProtocolo;
    char fecha[32];
    std::snprintf(fecha, sizeof fecha, "%04d%02d%02d%02d%02d%02d", ahora.anio, ahora.mes, ahora.dia, ahora.hora,
                  ahora.minuto, ahora.segundo);
    s.fecha = fecha;
    unsigned char ficha[16];
    if (RAND_bytes(ficha, sizeof ficha) != 1) throw std::runtime_error("RAND_bytes");
    s.ficha = hex(ficha, sizeof ficha);
    s.prueba = pruebaCliente(password, s);
    return s;
}

std::vector<std::string> parametros(const Saludo& s) { return {s.version, s.fecha, s.ficha, s.prueba}; }

bool leeSaludo(const std::vector<std::string>& p, Saludo& s) {
    if (p.size() < 4 || p[0] != kVersionProtocolo || p[1].size() != 14 || p[2].size() != 32 || p[3].size() != 64)
        return false;
    s = {p[0], p[1], p[2], p[3]};
    return true;
}

std::string pruebaCliente(const Secreto& password, const Saludo& s) { return hmac(password, "cliente", s); }
std::string pruebaServidor(const Secreto& password, const Saludo& s) { return hmac(password, "servidor", s); }

bool mismaPrueba(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string pruebaNombreSucursal(std::string_view nombre) {
    const auto clave = static_cast<unsigned char>(1 + azar() % 250);
    std::string claro;
    claro.push_back(static_cast<char>('A' + azar() % 26));
    claro += nombre;
    claro.push_back(static_cast<char>('a' + azar() % 26));
    std::string r(1, static_cast<char>(clave));
    for (std::size_t i = 0; i < claro.size(); ++i)
        r.push_back(static_cast<char>(static_cast<unsigned char>(claro[i]) + clave + static_cast<unsigned char>(i * 7)));
    return codificaTexto(r);
}

bool verificaNombreSucursal(std::string_view prueba, std::string_view nombre) {
    std::string r;
    try {
        r = decodificaTexto(prueba);
    } catch (const ErrorCodificacion&) {
        return false;
    }
    if (r.size() < 3) return false;
    const auto clave = static_cast<unsigned char>(r[0]);
    std::string claro;
    for (std::size_t i = 1; i < r.size(); ++i)
        claro.push_back(static_cast<char>(static_cast<unsigned char>(r[i]) - clave -
                                          static_cast<unsigned char>((i - 1) * 7)));
    const std::string dentro = claro.substr(1, claro.size() - 2);
    return mayusculas(recorta(dentro)) == mayusculas(recorta(nombre));
}

}  // namespace vx::protocolo
