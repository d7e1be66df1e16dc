/*
 * Validates the configured replication user name and writes it into the scripts, as an upper-case
 * SQL literal, in place of the default.
 */
#include "schema/UsuarioReplica.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "core/Texto.h"

namespace vx::esquema {

std::string literalUsuarioReplica(std::string_view nombre) {
    // For example, "sync_user" becomes 'SYNC_USER'. An empty name, a name of 32 characters, or one
    // containing a blank or "-" throws.
    const bool simple = !nombre.empty() && nombre.size() <= 31 && std::all_of(nombre.begin(), nombre.end(), [](char c) {
                            return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
                        });
    if (!simple) throw std::invalid_argument("El nombre del usuario de replicación no es válido: " + std::string(nombre));
    // Unquoted user names reach the server in capitals.
    return "'" + mayusculas(nombre) + "'";
}

std::string conUsuarioReplica(std::string_view guion, std::string_view nombre) {
    // The name is checked before scanning, so an invalid name throws even for a script without the
    // literal. Occurrences are replaced left to right without overlap.
    const std::string literal = literalUsuarioReplica(nombre);
    std::string r;
    r.reserve(guion.size());
    std::size_t desde = 0;
    for (auto i = guion.find(kLiteralUsuarioReplica); i != std::string_view::npos;
         i = guion.find(kLiteralUsuarioReplica, desde)) {
        r.append(guion.substr(desde, i - desde)).append(literal);
        desde = i + kLiteralUsuarioReplica.size();
    }
    r.append(guion.substr(desde));
    return r;
}

}  // namespace vx::esquema
