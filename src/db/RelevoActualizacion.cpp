/*
 * Writes and reads a fixed-layout binary file that carries a stored password and a version. The
 * record holds two random 32-bit fillers, a length byte plus a 50-byte password field, a length
 * byte plus a 20-byte field with the version passed through CifraPrograma, and a third filler.
 * leeRelevo checks the total size against kLargoRelevo and both length bytes against their fields,
 * then gives the password bytes to DescifraPrograma.
 */
#include "db/RelevoActualizacion.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "core/Carpeta.h"
#include "db/CifraPrograma.h"

namespace vx {
namespace {

constexpr std::size_t kLargoPassword = 50;
constexpr std::size_t kLargoVersion = 20;
constexpr std::size_t kInicioPassword = 8;
// The password's length byte sits at offset 8 and the version's at 8 + 1 + 50 = 59.
constexpr std::size_t kInicioVersion = kInicioPassword + 1 + kLargoPassword;

void agregaEntero(std::string& r, std::uint32_t v) {
    // Least significant byte first, whatever the host's byte order.
    for (int i = 0; i < 4; ++i) r.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A length byte and the text, padded with zeros to the field's width.
void agregaCampo(std::string& r, const std::string& texto, std::size_t ancho) {
    if (texto.size() > ancho) throw std::invalid_argument("el dato no cabe en el archivo de actualización");
    r.push_back(static_cast<char>(texto.size()));
    r += texto;
    r.append(ancho - texto.size(), '\0');
}

}  // namespace

void escribeRelevo(const std::filesystem::path& archivo, const std::string& passwordCifrado,
                   const std::string& version) {
    // The fillers change with each write and the reader never looks at them.
    std::mt19937 azar{std::random_device{}()};
    std::uniform_int_distribution<std::uint32_t> relleno(65, 91);
    std::string registro;
    agregaEntero(registro, relleno(azar));
    agregaEntero(registro, relleno(azar));
    agregaCampo(registro, passwordCifrado, kLargoPassword);
    agregaCampo(registro, CifraPrograma(Secreto(version)), kLargoVersion);
    agregaEntero(registro, relleno(azar));
    escribeArchivoPrivado(archivo, registro);
    borraMemoria(registro);
}

Secreto leeRelevo(const std::filesystem::path& archivo) {
    std::ifstream f(archivo, std::ios::binary);
    // The size test comes first, so byte() never indexes a short or empty file.
    std::string registro(std::istreambuf_iterator<char>(f), {});
    auto byte = [&registro](std::size_t i) { return static_cast<unsigned char>(registro[i]); };
    // The version's length is only checked against its field; the version itself is never read
    // back.
    const bool valido = registro.size() == kLargoRelevo && byte(kInicioPassword) >= kLargoSalCifra &&
                        byte(kInicioPassword) <= kLargoPassword && byte(kInicioVersion) <= kLargoVersion;
    if (!valido) {
        borraMemoria(registro);
        throw std::runtime_error("el archivo " + archivo.filename().string() + " no es válido");
    }
    const std::size_t largo = byte(kInicioPassword);
    // Only the first `largo` bytes after the length byte are used, so the zero padding is ignored.
    Secreto password = DescifraPrograma(std::string_view(registro).substr(kInicioPassword + 1, largo));
    borraMemoria(registro);
    return password;
}

}  // namespace vx
