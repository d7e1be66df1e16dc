#pragma once
// Identifiers spliced into SQL texts: always double-quoted, so a name read
// from the system tables means exactly that object whatever it contains.
#include <string>
#include <string_view>

namespace vx {

// "NAME" with every inner '"' doubled (Firebird's quoted identifier).
std::string citaIdentificador(std::string_view nombre);

// Letters, digits, '_' and '$', starting with a letter: a name that can be
// written without quotes (and is then read in capitals).
bool esIdentificadorSimple(std::string_view nombre);

}  // namespace vx
