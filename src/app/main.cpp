// VexlorCliente: the branch replication client. This build runs it without
// windows (--headless): it opens the company database named by the settings
// file, loads the settings and runs one replication connection, logging to
// the daily log file and standard output; SIGTERM or SIGINT stop it cleanly.
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/Avisos.h"
#include "core/Carpeta.h"
#include "core/Version.h"
#include "core/log/BitacoraConsola.h"
#include "db/ArchivoAjustes.h"
#include "db/ConfigCliente.h"
#include "db/Conexiones.h"
#include "db/Proceso.h"
#include "db/Registro.h"
#include "db/Trdata.h"
#include "schema/Instalador.h"
#include "worker/ClienteWorker.h"

namespace {

volatile std::sig_atomic_t gSenal = 0;
void alSenal(int s) { gSenal = s; }

const char* kAyuda =
    "Uso: VexlorCliente --headless [--dir CARPETA]\n"
    "     VexlorCliente --instalar --empresa RUTA [--usuario USUARIO] [--dir CARPETA]\n"
    "  --headless        sin ventanas: una conexión de replicación con el log en la salida estándar\n"
    "  --instalar        crea o actualiza la estructura de replicación de la empresa RUTA\n"
    "                    (host/puerto:archivo) como administrador; la contraseña se toma de\n"
    "                    ISC_PASSWORD o se pide sin eco (o se lee de la entrada estándar)\n"
    "  --usuario USUARIO administrador de la base de datos (por omisión SYSDBA)\n"
    "  --dir CARPETA     carpeta de datos (VexlorCliente.ini, conexiones.ini, logs); por omisión VEXLOR_HOME\n"
    "  --help            esta ayuda\n";

// The administrator's password: ISC_PASSWORD, else asked on the terminal
// without echo, else one line of standard input.
vx::Secreto pideContrasena() {
    if (const char* p = std::getenv("ISC_PASSWORD"); p && *p) return vx::Secreto(p);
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
    vx::Secreto s(linea);
    vx::borraMemoria(linea);
    return s;
}

// Creates or upgrades the replication structure; 0 when it completed.
int instala(const std::string& empresa, const std::string& usuario, vx::Bitacora& log) {
    using namespace vx;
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

// Opens the company database named by the settings file; false with the
// reason logged.
bool abreEmpresa(vx::Trdata& dm, vx::Bitacora& log, int& puertoArchivo) {
    using namespace vx;
    ArchivoAjustes ini;
    std::string error;
    if (!ini.existe() || !ini.lee(&error) || ini.conexion().empty() || ini.empresa().empty()) {
        log.Log("Debes configurar el sistema para continuar");
        if (!error.empty()) log.Log("<> " + ini.ruta().string() + ": " + error);
        return false;
    }
    const auto conexiones = LeeConexiones();
    const auto conexion = conexiones.find(ini.conexion());
    if (conexion == conexiones.end()) {
        log.Log("Debes configurar el sistema para continuar");
        return false;
    }
    const RutasEmpresa rutas = rutasEmpresa(conexion->second, ini.empresa());
    fijaRutaEmpresa(rutas.empresa);
    fijaUsuarioReplica({ini.usuarioReplica(), ini.passwordReplica()});
    dm.fbDB.fileName = rutas.empresa;
    std::string msg;
    if (!ConectaBase(dm.fbDB, "Config_1 fdb", msg, false, false, true)) {
        log.Log("Ocurrió un error al conectar a la base de datos: \r\n" + msg);
        return false;
    }
    log.Log(" Empresa: " + ini.empresa());
    puertoArchivo = ini.puertoTcp();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vx;
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<std::filesystem::path> dir;
    bool sinVentanas = false, instalar = false;
    std::string empresa, usuario = "SYSDBA";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::cout << kAyuda;
            return 0;
        }
        if (args[i] == "--headless") sinVentanas = true;
        else if (args[i] == "--instalar") instalar = true;
        else if (args[i] == "--empresa" && i + 1 < args.size()) empresa = args[++i];
        else if (args[i] == "--usuario" && i + 1 < args.size()) usuario = args[++i];
        else if (args[i] == "--dir" && i + 1 < args.size()) dir = args[++i];
        else {
            std::cerr << "VexlorCliente: opción desconocida: " << args[i] << "\n" << kAyuda;
            return 2;
        }
    }
    if (instalar && empresa.empty()) {
        std::cerr << "VexlorCliente: --instalar necesita --empresa RUTA\n";
        return 2;
    }
    if (!sinVentanas && !instalar) {
        std::cerr << "VexlorCliente: esta compilación no incluye las ventanas; use --headless o --instalar.\n";
        return 2;
    }
    try {
        fijaCarpetaDatos(resuelveCarpetaDatos(dir));
    } catch (const std::exception& e) {
        std::cerr << "VexlorCliente: " << e.what() << "\n";
        return 2;
    }
    TBitacoraConsola log(std::cout);
    log.NombreLog("");
    fijaBitacoraProceso(&log);
    log.Log("<b>Vexlor Cliente " + std::string(kVersionPrograma));
    log.Log("");
    if (instalar) {
        const int r = instala(empresa, usuario, log);
        fijaBitacoraProceso(nullptr);
        return r;
    }
    std::signal(SIGINT, alSenal);
    std::signal(SIGTERM, alSenal);

    Trdata dm;
    int puertoArchivo = 0;
    if (!abreEmpresa(dm, log, puertoArchivo)) return 1;
    TConfigCliente inicial = ConfigCliente();
    inicial.sufijoReplica = existeMarca(kMarcaSucursalAlterna) ? "_s" : "";
    fijaConfigCliente(inicial);
    instalaRegistroGlobal(&dm.fbDB);
    const TConfigCliente config = CargaConfiguracion(
        [](const std::string& dato) {
            std::string v;
            RegistroGlobal("", "Vexlor", "Config_Cliente", dato, v, true);
            return v;
        },
        puertoArchivo);
    dm.TranUPD.commit();

    FinConexion final;
    TClienteWorker worker(dm.fbDB.fileName, config.servidor, std::to_string(config.puerto), 'N',
                          [&final](TablaMemoria*, const FinConexion& f) { final = f; }, nullptr, &log);
    worker.inicia();
    while (!worker.terminado()) {
        if (gSenal) worker.Termina();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    instalaRegistroGlobal(nullptr);
    fijaBitacoraProceso(nullptr);
    return final.MsgFin.empty() || final.MsgFin == "-Continua-" ? 0 : 1;
}
