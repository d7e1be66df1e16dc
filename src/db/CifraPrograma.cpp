/*
 * Ciphers a secret by putting kLargoSalCifra random letters and digits in front of it and turning
 * each printable character with gira. Deciphering runs gira backwards and drops that prefix.
 * Because the random prefix also feeds the key of the first text character, two ciphers of one
 * text differ.
 */
#include "db/CifraPrograma.h"

#include <random>
#include <stdexcept>

namespace vx {
namespace {

constexpr int kPrimero = 32;  // the printable range, ' ' to '~'
constexpr int kRango = 95;
constexpr int kSemilla = 41;
constexpr int kPaso = 17;

bool imprimible(unsigned char c) { return c >= kPrimero && c < kPrimero + kRango; }

// Turns every printable character forwards (`sentido` 1) or back (-1); the
// key follows the previous plain character, so both directions know it.
std::string gira(std::string_view texto, int sentido) {
    std::string r(texto.size(), '\0');
    unsigned char previo = 0;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const auto c = static_cast<unsigned char>(texto[i]);
        unsigned char plano = c;
        if (imprimible(c)) {
            // The key mixes the position with the previous plain character (0 before the first),
            // so the same character ciphers differently at different places.
            const int clave = (kSemilla + kPaso * static_cast<int>(i % kRango) + previo) % kRango;
            // Adding kRango before the last modulo keeps the result non-negative when deciphering:
            // ' ' with key 41 going back gives (0-41)%95 = -41, then 54, so character 86.
            const int girado = ((c - kPrimero + sentido * clave) % kRango + kRango) % kRango + kPrimero;
            r[i] = static_cast<char>(girado);
            if (sentido < 0) plano = static_cast<unsigned char>(girado);
        } else {
            r[i] = static_cast<char>(c);
        }
        previo = plano;
    }
    return r;
}

}  // namespace

std::string CifraPrograma(const Secreto& texto) {
    static constexpr std::string_view kLetras = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static thread_local std::mt19937 azar{std::random_device{}()};
    std::string plano;
    for (std::size_t i = 0; i < kLargoSalCifra; ++i) plano += kLetras[azar() % kLetras.size()];
    plano += texto.valor();
    std::string cifrado = gira(plano, 1);
    borraMemoria(plano);
    return cifrado;
}

Secreto DescifraPrograma(std::string_view cifrado) {
    if (cifrado.size() < kLargoSalCifra) throw std::invalid_argument("texto cifrado demasiado corto");
    std::string plano = gira(cifrado, -1);
    Secreto texto(plano.substr(kLargoSalCifra));
    borraMemoria(plano);
    return texto;
}

}  // namespace vx
