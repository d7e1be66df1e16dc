#pragma once
// The program's Spanish texts for database and socket errors.
#include <string>
#include <string_view>

namespace vx {

// Turns a database error text into the line the log shows.
std::string TraduceError(std::string_view texto);

// Text of a socket error code (Winsock numbering).
std::string TextoErrorSocket(int codigo);

}  // namespace vx
