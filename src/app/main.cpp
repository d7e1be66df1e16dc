// VexlorCliente: the branch replication client. This build runs it without
// windows (--headless): it opens the company database named by the settings
// file, loads the settings and runs one replication connection, logging to
// the daily log file and standard output; SIGTERM or SIGINT stop it cleanly.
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
#include "worker/ClienteWorker.h"

namespace {

volatile std::sig_atomic_t gSenal = 0;
void alSenal(int s) { gSenal = s; }

const char* kAyuda =
    "Uso: VexlorCliente --headless [--dir CARPETA]\n"
    "  --headless      sin ventanas: una conexión de replicación con el log en la salida estándar\n"
    "  --dir CARPETA   carpeta de datos (VexlorCliente.ini, conexiones.ini, logs); por omisión VEXLOR_HOME\n"
    "  --help          esta ayuda\n";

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
    bool sinVentanas = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::cout << kAyuda;
            return 0;
        }
        if (args[i] == "--headless") sinVentanas = true;
        else if (args[i] == "--dir" && i + 1 < args.size()) dir = args[++i];
        else {
            std::cerr << "VexlorCliente: opción desconocida: " << args[i] << "\n" << kAyuda;
            return 2;
        }
    }
    if (!sinVentanas) {
        std::cerr << "VexlorCliente: esta compilación no incluye las ventanas; use --headless.\n";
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
