/*
 * Quotes names for splicing into SQL, and tells whether a name could be written without quotes.
 */
#include "db/Identificador.h"

namespace vx {

std::string citaIdentificador(std::string_view nombre) {
    std::string r;
    r.reserve(nombre.size() + 2);
    r.push_back('"');
    for (const char c : nombre) {
        // Example: a"b becomes "a""b".
        if (c == '"') r.push_back('"');
        r.push_back(c);
    }
    r.push_back('"');
    return r;
}

bool esIdentificadorSimple(std::string_view nombre) {
    auto letra = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    // Empty names, names longer than 63 characters and names not starting with an ASCII letter are
    // refused.
    if (nombre.empty() || nombre.size() > 63 || !letra(nombre.front())) return false;
    for (const char c : nombre)
        if (!letra(c) && !(c >= '0' && c <= '9') && c != '_' && c != '$') return false;
    return true;
}

}  // namespace vx
