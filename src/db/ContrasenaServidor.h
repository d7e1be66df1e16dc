#pragma once
// How a stored password is kept: Base64, then a reversible character scramble
// that starts with two random characters (the second carries the offset used
// for the rest) and turns each character into two, with a step that advances
// by 2 per character and wraps. Two writes of one password give different
// texts. This keeps the password out of sight in files and tables; it is not
// encryption.
#include <string>

#include "core/Secreto.h"

namespace vx {

std::string CifraContrasena(const Secreto& password);
// Throws std::invalid_argument when the text is not one that CifraContrasena made.
Secreto DescifraContrasena(const std::string& guardada);

}  // namespace vx
