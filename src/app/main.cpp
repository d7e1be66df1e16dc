// VexlorCliente: the branch replication client. Without options it is the
// desktop program (in builds with the windows); --headless runs it as a
// service, --instalar runs the structure installer.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "actualizacion/AjustesActualizacion.h"
#include "app/Configurar.h"
#include "app/ConVentanas.h"
#include "app/Instalar.h"
#include "app/ReiniciaMarcas.h"
#include "app/SinVentanas.h"
#include "core/plataforma/Senales.h"
#include "core/Avisos.h"
#include "core/ArchivoDepuracion.h"
#include "core/Carpeta.h"
#include "core/Version.h"
#include "core/log/BitacoraConsola.h"
#include "db/ArchivoAjustes.h"

namespace {

// The usage text, printed for --help and, after the offending option, for any unknown option.
const char* kAyuda =
    "Uso: VexlorCliente [--dir CARPETA]    (el programa de escritorio)\n"
    "     VexlorCliente --headless [--dir CARPETA]\n"
    "     VexlorCliente --instalar --empresa RUTA [--usuario USUARIO] [--captura-completa]\n"
    "                    [--nueva-contrasena-replica] [--dir CARPETA]\n"
    "     VexlorCliente --configurar OPCIONES [--usuario USUARIO] [--dir CARPETA]\n"
    "  --headless        sin ventanas, como servicio: carga la configuración y replica sin fin;\n"
    "                    el log va al archivo del día y a la salida estándar; SIGTERM o SIGINT lo detienen\n"
    "  --instalar        crea o actualiza la estructura de replicación de la empresa RUTA\n"
    "                    (host/puerto:archivo) como administrador; la contraseña se toma de\n"
    "                    ISC_PASSWORD o se pide sin eco (o se lee de la entrada estándar)\n"
    "                    Sale con 0 hecho, 1 error, 3 si la empresa es de un Servidor Vexlor,\n"
    "                    4 si su estructura es más nueva que este programa\n"
    "  --captura-completa con --instalar: deja activa la captura de todas las tablas\n"
    "                    (una empresa nueva, sin árbol de replicación elegido)\n"
    "  --nueva-contrasena-replica con --instalar: da una contraseña nueva al usuario de replicación aunque\n"
    "                    ya exista en el servidor de Firebird (las otras empresas que lo usan la necesitarán)\n"
    "  --configurar      deja lista la sucursal sin el asistente: --servidor-fb HOST/PUERTO\n"
    "                    --directorio CARPETA --empresa-nombre NOMBRE --sucursal ID --nombre-sucursal NOMBRE\n"
    "                    --servidor DIRECCION [--puerto N] [--segundos ENTRE_PASADAS]\n"
    "                    --huella-servidor HUELLA (la que muestra VexlorServidor --huella) o --sin-tls\n"
    "                    (solo para un servidor sin TLS: la conexión no se cifra); la clave de\n"
    "                    acceso de la sucursal (la que dio VexlorServidor --alta-sucursal) se toma de\n"
    "                    VEXLOR_PASSWORD_ACCESO y se guarda en VexlorCliente.ini\n"
    "  --reinicia-marcas [TABLA]  olvida las marcas que el servidor confirmó a esta sucursal (de una\n"
    "                    tabla, por id o nombre, o de todas) para que se envíen de nuevo sus cambios\n"
    "  --usuario USUARIO administrador de la base de datos (por omisión SYSDBA)\n"
    "  --dir CARPETA     carpeta de datos (VexlorCliente.ini, conexiones.ini, logs); por omisión VEXLOR_HOME\n"
    "  --help            esta ayuda\n";

}  // namespace

// Parses every option first, then picks one mode. Exit code 2 means bad usage; otherwise the
// mode's own code is returned.
int main(int argc, char** argv) {
    using namespace vx;
    // Before any thread exists, so that only the watcher takes them.
    bloqueaSenalesTerminacion();
    // Copies the arguments without the program name; the same list is later handed on for restarts
    // after an update.
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<std::filesystem::path> dir;
    bool sinVentanas = false, instalar = false, configurar = false, reiniciar = false;
    std::string tablaReinicio;
    OpcionesInstalacion opciones;
    ConfiguracionSucursal config;
    // The administrator defaults to SYSDBA unless --usuario is given.
    std::string empresa, usuario = "SYSDBA";
    // Options may come in any order. A value option at the very end has no value, fails its size
    // check and falls to the unknown-option branch, so a trailing "--empresa" exits with 2.
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Help wins only if it comes before any unknown option, since parsing stops at the first
        // unknown one.
        if (args[i] == "--help" || args[i] == "-h") {
            std::cout << kAyuda;
            return 0;
        }
        if (args[i] == "--headless") sinVentanas = true;
        else if (args[i] == "--instalar") instalar = true;
        else if (args[i] == "--captura-completa") opciones.capturaCompleta = true;
        else if (args[i] == "--nueva-contrasena-replica") opciones.nuevaContrasenaReplica = true;
        else if (args[i] == "--empresa" && i + 1 < args.size()) empresa = args[++i];
        else if (args[i] == "--usuario" && i + 1 < args.size()) usuario = config.usuario = args[++i];
        else if (args[i] == "--configurar") configurar = true;
        else if (args[i] == "--reinicia-marcas") {
            reiniciar = true;
            // The table is optional. The next argument is taken unless it starts with "--", so
            // "--reinicia-marcas --dir X" leaves `tablaReinicio` empty.
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) tablaReinicio = args[++i];
        }
        else if (args[i] == "--servidor-fb" && i + 1 < args.size()) config.servidorFirebird = args[++i];
        else if (args[i] == "--directorio" && i + 1 < args.size()) config.directorio = args[++i];
        else if (args[i] == "--empresa-nombre" && i + 1 < args.size()) config.empresa = args[++i];
        else if (args[i] == "--sucursal" && i + 1 < args.size()) config.sucursal = std::atoi(args[++i].c_str());
        else if (args[i] == "--nombre-sucursal" && i + 1 < args.size()) config.nombreSucursal = args[++i];
        else if (args[i] == "--servidor" && i + 1 < args.size()) config.servidor = args[++i];
        else if (args[i] == "--puerto" && i + 1 < args.size()) config.puerto = args[++i];
        else if (args[i] == "--segundos" && i + 1 < args.size()) config.segundos = args[++i];
        else if (args[i] == "--huella-servidor" && i + 1 < args.size()) config.huellaServidor = args[++i];
        else if (args[i] == "--sin-tls") config.sinTls = true;
        else if (args[i] == "--dir" && i + 1 < args.size()) dir = args[++i];
        else {
            std::cerr << "VexlorCliente: opción desconocida: " << args[i] << "\n" << kAyuda;
            return 2;
        }
    }
    // Checked even when another mode flag takes precedence, so "--headless --instalar" without
    // --empresa still exits with 2.
    if (instalar && empresa.empty()) {
        std::cerr << "VexlorCliente: --instalar necesita --empresa RUTA\n";
        return 2;
    }
    // With several mode flags the order is: headless, then reset marks, then configure, then
    // install. Desktop mode applies only when none of them is given.
    const bool escritorio = !sinVentanas && !instalar && !configurar && !reiniciar;
#ifndef VEXLOR_CON_VENTANAS
    // Without the windows build, desktop mode is refused before the data folder is resolved.
    if (escritorio) {
        std::cerr << "VexlorCliente: esta compilación no incluye las ventanas; use --headless o --instalar.\n";
        return 2;
    }
#endif
    try {
        // The data folder is fixed before any mode starts. A folder that cannot be resolved exits
        // with 2.
        fijaCarpetaDatos(resuelveCarpetaDatos(dir));
    } catch (const std::exception& e) {
        std::cerr << "VexlorCliente: " << e.what() << "\n";
        return 2;
    }
    // An update started from here restarts the program as it was started.
    fijaArgumentosPrograma(args);
    // Headless mode builds its own log and receives the raw argv, which it uses to restart itself.
    if (sinVentanas) return ejecutaSinVentanas(argv);
#ifdef VEXLOR_CON_VENTANAS
    if (escritorio) return ejecutaConVentanas(argc, argv);
#endif

    // The one-shot modes share a log to standard output and the log file. It is registered as the
    // process log only while the mode runs.
    const LimiteArchivo limiteLogs = leeLimiteLogs();
    fijaLimiteDepuracion(limiteLogs);
    TBitacoraConsola log(std::cout, TArchivoLog({}, {}, limiteLogs));
    log.NombreLog("");
    fijaBitacoraProceso(&log);
    log.Log("<b>Vexlor Cliente " + std::string(kVersionPrograma));
    log.Log("");
    // Only one of the three runs. Install is the fallback, which is why --empresa was checked
    // earlier.
    const int r = reiniciar    ? reiniciaMarcasSucursal(tablaReinicio, log)
                  : configurar ? configuraSucursal(config, log)
                               : instalaEstructura(empresa, usuario, opciones, log);
    fijaBitacoraProceso(nullptr);
    return r;
}
