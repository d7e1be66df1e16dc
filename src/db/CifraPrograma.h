#pragma once
// The program's own cipher for the texts an update hands over: the database
// administrator's password as the server sends it for an ordered upgrade, and
// the program's version in the hand-over file. Six random characters go in
// front of the text; then every printable character is turned within the
// printable range by a key that depends on its position and on the character
// before it, so two ciphers of one text differ. It keeps the password out of
// sight; it is not encryption, so its texts are kept only in files their
// owner alone can read and deleted once read.
#include <string>
#include <string_view>

#include "core/Secreto.h"

namespace vx {

inline constexpr std::size_t kLargoSalCifra = 6;

std::string CifraPrograma(const Secreto& texto);
// The text from the seventh character of the deciphered one on; throws
// std::invalid_argument when `cifrado` is shorter than the six characters.
Secreto DescifraPrograma(std::string_view cifrado);

}  // namespace vx
