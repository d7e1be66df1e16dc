/*
 * Opens the second attachment with the original's file, dialect and parameters, but with any
 * lc_ctype parameter (matched case-insensitively) replaced by ISO8859_1; it connects in the
 * constructor.
 */
#include "schema/ConexionPropia.h"

#include <algorithm>

#include "core/Texto.h"

namespace vx::esquema {

ConexionPropia::ConexionPropia(const fb::Database& original) {
    std::vector<std::string> parametros = original.parametros();
    std::erase_if(parametros, [](const std::string& p) { return empiezaCon(mayusculas(p), "LC_CTYPE="); });
    parametros.push_back("lc_ctype=ISO8859_1");
    db_.fileName = original.fileName;
    db_.dialect = original.dialect;
    db_.fijaParametros(std::move(parametros));
    db_.connect();
}

}  // namespace vx::esquema
