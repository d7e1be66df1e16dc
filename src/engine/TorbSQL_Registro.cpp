// The engine's access to the settings tree.
#include <stdexcept>

#include "db/ArchivoAjustes.h"
#include "db/ContrasenaServidor.h"
#include "db/Registro.h"
#include "engine/TorbSQL.h"

namespace vx {

// Builds the settings tree on the first call from qReg, qRegUpd and a statement named "qRegIns",
// then keeps it in registro_. Each call resolves the four-level path user, system, window, item,
// and lectura selects the direction of the access on valor. The return value is camino's, passed
// through unchanged.
int TorbSQL::Registro(const std::string& usuario, const std::string& sistema, const std::string& ventana,
                      const std::string& dato, std::string& valor, bool lectura) {
    if (!registro_)
        registro_ = std::make_unique<ArbolRegistro>(*qReg, *qRegUpd, creaQuery(false, "qRegIns"),
                                                    ArbolRegistro::Modo::Motor);
    return registro_->camino({usuario, sistema, ventana, dato}, valor, lectura);
}

Secreto TorbSQL::LeeContrasenaServidor() {
    std::string guardada;
    // The server password kept in the database settings lives under an empty user, system "Vexlor"
    // and window "Config_Cliente".
    Registro("", "Vexlor", "Config_Cliente", "Vexlor_password", guardada, true);
    // When nothing is stored, the result is an empty Secreto and no decryption is attempted.
    if (guardada.empty()) return {};
    try {
        return DescifraContrasena(guardada);
    } catch (const std::invalid_argument&) {
        // A stored value that DescifraContrasena rejects is logged and then treated as absent, so
        // callers get the same empty result as when nothing is stored.
        Log("<> La contraseña del servidor guardada en la configuración no es válida.");
        return {};
    }
}

namespace {

// Reads the settings file; false (with a log line) when it cannot be read.
bool leeArchivo(ArchivoAjustes& ini, Bitacora* log) {
    std::string error;
    if (ini.lee(&error)) return true;
    if (log) log->Log("<> No se pudo leer " + ini.ruta().string() + ": " + error);
    return false;
}

// Works like the database case: a key in the file that cannot be read is logged, but only when a
// log is given, and yields an empty Secreto.
Secreto claveDe(const ArchivoAjustes& ini, Bitacora* log) {
    try {
        return ini.claveAcceso();
    } catch (const std::invalid_argument&) {
        if (log) log->Log("<> La clave de acceso guardada en " + ini.ruta().string() + " no es válida.");
        return {};
    }
}

}  // namespace

// Reads only the settings file and never touches the database copy. A null log keeps failures
// silent.
Secreto TorbSQL::ClaveAccesoArchivo(Bitacora* log) {
    ArchivoAjustes ini;
    return leeArchivo(ini, log) ? claveDe(ini, log) : Secreto();
}

// Steps run in this order: the file must be readable, then the database copy is read, then the
// file's key is used if there is no copy. A copy whose file has no key is first written to the
// file, and only then is the copy cleared.
Secreto TorbSQL::ClaveAcceso() {
    ArchivoAjustes ini;
    if (!leeArchivo(ini, fThisLog)) return {};
    Secreto enBase = LeeContrasenaServidor();
    if (enBase.vacio()) return claveDe(ini, fThisLog);
    // When the file already holds a key, the file's key wins and the database copy is only
    // cleared.
    if (ini.valor("acceso", "clave").empty()) {
        // The file first: if emptying the database copy fails, nothing is lost.
        ini.fijaClaveAcceso(enBase);
        try {
            ini.escribe();
        } catch (const std::runtime_error& e) {
            Log("<> No se pudo mover la contraseña de acceso al servidor a " + ini.ruta().string() + ": " + e.what());
            // If the file cannot be written, the database copy is kept and returned, so the key
            // stays usable and the move is tried again on the next call.
            return enBase;
        }
        Log("La contraseña de acceso al servidor se movió de la base de datos a " + ini.ruta().string());
    }
    std::string vacio;
    // Writing an empty value clears the database copy. This runs only once the file holds a key.
    Registro("", "Vexlor", "Config_Cliente", "Vexlor_password", vacio, false);
    // The key is taken from the settings object rather than from enBase, so the file's value is
    // returned.
    return claveDe(ini, fThisLog);
}

}  // namespace vx
