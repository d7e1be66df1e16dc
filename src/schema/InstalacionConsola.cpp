/*
 * The command-line path of the installer. The administrator's password comes from ISC_PASSWORD or
 * from standard input and opens an ISO8859_1 connection. InstaladorEstructura then runs on that
 * connection, logging into the Bitacora. A refused database maps to its own exit code. despues
 * runs only after a successful upgrade; if it fails, the failure is logged and 1 is returned.
 */
#include "schema/InstalacionConsola.h"

#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "db/fb/Conexion.h"
#include "db/fb/Error.h"

namespace vx::esquema {

Secreto pideContrasenaAdministrador() {
    // An empty ISC_PASSWORD counts as unset and falls through to asking.
    if (const char* p = std::getenv("ISC_PASSWORD"); p && *p) return Secreto(p);
    termios anterior{};
    // Echo is switched off only when stdin is a terminal whose settings can be read; piped input
    // is read as one line, with no prompt.
    const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &anterior) == 0;
    if (terminal) {
        std::cerr << "Contraseña del administrador: " << std::flush;
        termios sinEco = anterior;
        sinEco.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &sinEco);
    }
    std::string linea;
    std::getline(std::cin, linea);
    // The saved terminal settings are put back, so echo returns even when the typed line was
    // empty.
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &anterior);
        std::cerr << "\n";
    }
    Secreto s(linea);
    // The local copy of the password is wiped once the Secreto holds it.
    borraMemoria(linea);
    return s;
}

int codigoSalida(InstaladorEstructura::Rechazo rechazo) {
    switch (rechazo) {
        case InstaladorEstructura::Rechazo::BaseDeServidor: return kSalidaBaseDeServidor;
        case InstaladorEstructura::Rechazo::EstructuraMasNueva: return kSalidaEstructuraMasNueva;
        case InstaladorEstructura::Rechazo::Ninguno: break;
    }
    // Ninguno reaches here when actualizaDB failed for some other reason, and that maps to exit
    // code 1.
    return 1;
}

int instalaDesdeConsola(const std::string& empresa, const std::string& usuario, Bitacora& log,
                        const std::function<void(InstaladorEstructura&)>& ajusta,
                        const std::function<void(fb::Database&)>& despues) {
    const Secreto password = pideContrasenaAdministrador();
    fb::Database db;
    db.fileName = empresa;
    db.fijaParametros({"lc_ctype=ISO8859_1", "user_name=" + usuario, "password=" + password.valor()});
    try {
        db.connect();
    } catch (const fb::Error& e) {
        log.Log("<> No fue posible conectar a " + empresa + ": " + e.what());
        return 1;
    }
    InstaladorEstructura instalador(db);
    // CPass is the password that creaUsuario passes to preparaUsuarioReplica.
    instalador.CPass = password;
    instalador.rLog = [&log](const std::string& l) { log.Log(l); };
    if (ajusta) ajusta(instalador);
    if (!instalador.actualizaDB()) return codigoSalida(instalador.rechazo);
    try {
        if (despues) despues(db);
    } catch (const std::exception& e) {
        log.Log(std::string("<> ") + e.what());
        return 1;
    }
    log.Log("Se actualizó la base de datos.");
    return 0;
}

}  // namespace vx::esquema
