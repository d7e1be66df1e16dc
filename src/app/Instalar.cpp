#include "app/Instalar.h"

#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "core/Secreto.h"
#include "db/ArchivoAjustes.h"
#include "db/Proceso.h"
#include "db/fb/Conexion.h"
#include "db/fb/Error.h"
#include "schema/Instalador.h"

namespace vx {
namespace {

// The administrator's password: ISC_PASSWORD, else asked on the terminal
// without echo, else one line of standard input.
Secreto pideContrasena() {
    if (const char* p = std::getenv("ISC_PASSWORD"); p && *p) return Secreto(p);
    termios anterior{};
    const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &anterior) == 0;
    if (terminal) {
        std::cerr << "Contraseña del administrador: " << std::flush;
        termios sinEco = anterior;
        sinEco.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &sinEco);
    }
    std::string linea;
    std::getline(std::cin, linea);
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &anterior);
        std::cerr << "\n";
    }
    Secreto s(linea);
    borraMemoria(linea);
    return s;
}

}  // namespace

int instalaEstructura(const std::string& empresa, const std::string& usuario, Bitacora& log) {
    ArchivoAjustes ini;
    ini.lee();
    fijaUsuarioReplica({ini.usuarioReplica(), ini.passwordReplica()});
    const Secreto password = pideContrasena();
    fb::Database db;
    db.fileName = empresa;
    db.fijaParametros({"lc_ctype=ISO8859_1", "user_name=" + usuario, "password=" + password.valor()});
    try {
        db.connect();
    } catch (const fb::Error& e) {
        log.Log("<> No fue posible conectar a " + empresa + ": " + e.what());
        return 1;
    }
    esquema::InstaladorEstructura instalador(db);
    instalador.CPass = password;
    instalador.rLog = [&log](const std::string& l) { log.Log(l); };
    const bool completo = instalador.actualizaDB();
    if (completo) log.Log("Se actualizó la base de datos.");
    return completo ? 0 : 1;
}

}  // namespace vx
