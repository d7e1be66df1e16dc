#pragma once
// The login check of the ERP's users: whether a user name and password open
// a database of the ERP (with the ERP's role), and, when they do not, the
// Spanish text that says why.
#include <string>

#include "core/Secreto.h"
#include "db/fb/Conexion.h"

namespace vx {

struct ResultadoAcceso {
    bool aceptado = false;
    std::string titulo;  // of the message box when refused
    std::string texto;
};

// Connects `db` to `archivo` as `usuario` (blanks, CR, LF and tabs removed)
// with `password` and the ERP's role; it stays connected when accepted.
ResultadoAcceso pruebaAcceso(fb::Database& db, const std::string& archivo, const std::string& usuario,
                             const Secreto& password);

// The text of a refused connection by its Firebird error code.
std::string textoErrorAcceso(long codigo, const std::string& mensaje, const std::string& archivo);

}  // namespace vx
