/*
 * Opens a company database as its administrator with the given password. It also turns the first
 * parameter line back into that password with the program's cipher.
 */
#include "db/ConexionAdministrador.h"

#include <stdexcept>
#include <vector>

#include "db/CifraPrograma.h"
#include "db/Util.h"
#include "db/fb/Error.h"

namespace vx {

bool conectaAdministrador(fb::Database& db, const std::string& ruta, const std::string& administrador,
                          const Secreto& password, std::string& error) {
    // An empty password fails at once, without trying to connect and without setting `error`.
    if (password.vacio()) return false;
    db.fileName = ruta;
    std::vector<std::string> parametros{"lc_ctype=ISO8859_1", "user_name=" + administrador};
    parametros.push_back("password=" + password.valor());
    db.fijaParametros(std::move(parametros));
    try {
        db.connect();
        return true;
    } catch (const fb::Error& e) {
        // A refused login needs no more words; anything else is worth knowing.
        if (!e.tiene(fb::codigo::kLogin)) error = TraduceError(e.what());
        return false;
    }
}

Secreto descifraPassword(const std::vector<std::string>& prm) {
    if (prm.empty()) return {};
    try {
        return DescifraPrograma(prm.front());
    } catch (const std::invalid_argument&) {
        // A line shorter than the random prefix reads as no password instead of letting the
        // exception out.
        return {};
    }
}

}  // namespace vx
