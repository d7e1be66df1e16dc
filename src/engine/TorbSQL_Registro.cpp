// The engine's access to the settings tree.
#include <stdexcept>

#include "db/ContrasenaServidor.h"
#include "db/Registro.h"
#include "engine/TorbSQL.h"

namespace vx {

int TorbSQL::Registro(const std::string& usuario, const std::string& sistema, const std::string& ventana,
                      const std::string& dato, std::string& valor, bool lectura) {
    if (!registro_)
        registro_ = std::make_unique<ArbolRegistro>(*qReg, *qRegUpd, creaQuery(false, "qRegIns"),
                                                    ArbolRegistro::Modo::Motor);
    return registro_->camino({usuario, sistema, ventana, dato}, valor, lectura);
}

Secreto TorbSQL::LeeContrasenaServidor() {
    std::string guardada;
    Registro("", "Vexlor", "Config_Cliente", "Vexlor_password", guardada, true);
    if (guardada.empty()) return {};
    try {
        return DescifraContrasena(guardada);
    } catch (const std::invalid_argument&) {
        Log("<> La contraseña del servidor guardada en la configuración no es válida.");
        return {};
    }
}

}  // namespace vx
