#pragma once
// The text scramble of the wire: parameter blocks and single values that must
// travel as one printable line. The substitution and the block rule are shared
// by client and server from this one file.
#include <stdexcept>
#include <string>
#include <string_view>

namespace vx {

class ErrorCodificacion : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string base64Codifica(std::string_view bytes);
// Throws ErrorCodificacion on characters outside the alphabet or a bad length.
std::string base64Decodifica(std::string_view texto);

// Printable ASCII only, never CR or LF; decodificaTexto(codificaTexto(s)) == s.
std::string codificaTexto(std::string_view texto);
// Throws ErrorCodificacion on input that no codificaTexto could have produced.
std::string decodificaTexto(std::string_view texto);

// The scrambler's fixed values, exposed for tests.
char sustituye(char c);
char restituye(char c);
std::size_t longitudBloque(std::size_t longitud);

}  // namespace vx
