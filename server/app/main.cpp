// VexlorServidor: the head-office replication server.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/Avisos.h"
#include "core/Carpeta.h"
#include "core/Version.h"
#include "core/log/BitacoraConsola.h"
#include "core/plataforma/Senales.h"
#include "servidor/CertificadoServidor.h"
#include "servidor/ClavesSucursales.h"
#include "servidor/ComandoConsolidacion.h"
#include "servidor/ComandosConfiguracion.h"
#include "servidor/InstalaServidor.h"
#include "servidor/ServidorVexlor.h"

namespace {

// Printed as is by --help or -h, which exit 0 at once, unless an earlier option on the line was
// already rejected (exit 2).
const char* kAyuda =
    "Uso: VexlorServidor [opciones]\n"
    "  --dir CARPETA          carpeta de datos (VexlorServidor.ini, logs); por omisión VEXLOR_HOME\n"
    "  --direccion DIR        dirección donde escucha (por omisión la del archivo, o 0.0.0.0)\n"
    "  --puerto N             puerto donde escucha (por omisión 4445)\n"
    "  --base-datos RUTA      base de datos de la oficina central (host/puerto:ruta)\n"
    "  --usuario-base USUARIO usuario propio con el que el servidor trabaja su base de datos\n"
    "                         (por omisión VEXLOR_SERVIDOR; --instalar lo crea con el rol del ERP)\n"
    "  --guarda-config        escribe las opciones en VexlorServidor.ini y termina; las contraseñas\n"
    "                         se toman de VEXLOR_PASSWORD_BASE y VEXLOR_PASSWORD_ACCESO (contraseña\n"
    "                         compartida para las sucursales que no tienen clave propia)\n"
    "  --instalar             crea o actualiza la estructura de replicación de la base de datos del\n"
    "                         servidor como administrador (--usuario, por omisión SYSDBA; contraseña de\n"
    "                         ISC_PASSWORD o pedida sin eco) y termina\n"
    "  --usuario USUARIO      administrador de la base de datos para --instalar\n"
    "  --alta-sucursal ID NOMBRE  registra (o renombra) una sucursal, emite su clave de acceso\n"
    "                         (se muestra una sola vez; la anterior deja de valer) y termina\n"
    "  --reinicia-marcas SUCURSAL [TABLA]  olvida las marcas de la sucursal (de una tabla, por id o\n"
    "                         nombre, o de todas) para que se le envíen de nuevo sus cambios, y termina\n"
    "  --lee-config SUCURSAL  muestra la última configuración que envió la sucursal (ajustes, replicación,\n"
    "                         folios y series) y le pide una nueva al final de su siguiente pasada\n"
    "  --envia-config SUCURSAL ARCHIVO  deja pendientes para la sucursal los ajustes del archivo (nombre=valor\n"
    "                         por línea; la contraseña de acceso nunca viaja); los recibe en su siguiente pasada\n"
    "  --envia-series SUCURSAL ARCHIVO  deja pendientes series de documentos (TIPO;CLAVE;SERIE;ID por línea,\n"
    "                         TIPO uno de GR PV VE CM IN CC CP IF RQ)\n"
    "  --envia-replicacion SUCURSAL ARCHIVO  deja pendiente un árbol de replicación (ID;ENVIA;RECIBE por línea,\n"
    "                         S o N); la contraseña del administrador de la base de datos de la sucursal se\n"
    "                         toma de VEXLOR_PASSWORD_ADMINISTRADOR (se guarda en VexlorServidor.claves)\n"
    "  --consolida NOMBRE ARCHIVO  fusiona en la oficina los artículos que nombra el archivo (uno por línea) en\n"
    "                         el primero que exista, que toma NOMBRE, y deja la misma consolidación pendiente\n"
    "                         para todas las sucursales\n"
    "  --huella               muestra la huella SHA-256 del certificado del servidor (la que cada\n"
    "                         sucursal configura con --huella-servidor) y termina\n"
    "  --help                 esta ayuda\n"
    "Sin --instalar, --alta-sucursal, --reinicia-marcas, las órdenes de configuración, --consolida ni --huella, el servidor no arranca (sale con 3) si su base de datos no\n"
    "tiene la estructura de replicación de esta versión.\n";

// Returns the word after option i and moves i onto it, so the loop resumes past the value; the
// value is taken as is, even if it starts with "--". For args {"--puerto"} and i = 0, 1 >= 1
// throws "falta el valor de --puerto", which main reports with exit code 2.
std::string siguiente(const std::vector<std::string>& args, std::size_t& i) {
    if (i + 1 >= args.size()) throw std::invalid_argument("falta el valor de " + args[i]);
    return args[++i];
}

}  // namespace

// Reads every option first, then the settings file with the command-line overrides, then runs at
// most one one-shot command and exits with its code; otherwise it serves until a termination
// signal. Exit 2 means an exception, and exit 3 means the database structure is not ready.
int main(int argc, char** argv) {
    using namespace vx;
    // Before any thread exists, so that every thread inherits the block and
    // the signals wait for esperaSenalTerminacion.
    bloqueaSenalesTerminacion();
    // The program's own name is left out.
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<std::filesystem::path> dir;
    std::optional<std::string> direccion, puerto, base, usuario;
    bool guardar = false, instalar = false, huella = false;
    std::string administrador = "SYSDBA";
    // alta holds (id, name); reinicio holds (branch, table), where an empty table means every
    // table.
    std::optional<std::pair<std::string, std::string>> alta, reinicio;
    std::optional<servidor::OrdenConfiguracion> ordenConfiguracion;
    std::optional<servidor::OrdenConsolidacion> ordenConsolidacion;
    try {
        // A repeated option overwrites the earlier value, and a flag counts wherever it appears on
        // the line.
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (args[i] == "--help" || args[i] == "-h") {
                std::cout << kAyuda;
                return 0;
            }
            if (args[i] == "--dir") dir = siguiente(args, i);
            else if (args[i] == "--direccion") direccion = siguiente(args, i);
            else if (args[i] == "--puerto") puerto = siguiente(args, i);
            else if (args[i] == "--base-datos") base = siguiente(args, i);
            else if (args[i] == "--usuario-base") usuario = siguiente(args, i);
            else if (args[i] == "--guarda-config") guardar = true;
            else if (args[i] == "--instalar") instalar = true;
            else if (args[i] == "--huella") huella = true;
            else if (args[i] == "--usuario") administrador = siguiente(args, i);
            else if (args[i] == "--alta-sucursal") {
                // The id is read in its own statement because the order in which two siguiente
                // calls inside one emplace are evaluated is unspecified, and it could swap id and
                // name.
                const std::string id = siguiente(args, i);
                alta.emplace(id, siguiente(args, i));
            }
            else if (args[i] == "--reinicia-marcas") {
                const std::string sucursal = siguiente(args, i);
                // The table is optional: the next word is taken only if it exists and does not
                // start with "--". "--reinicia-marcas 3 ARTICULOS" resets one table, while
                // "--reinicia-marcas 3 --huella" resets all of them.
                const bool conTabla = i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0;
                reinicio.emplace(sucursal, conTabla ? args[++i] : std::string());
            }
            else if (!servidor::leeOpcionConfiguracion(args, i, ordenConfiguracion) &&
                     !servidor::leeOpcionConsolidacion(args, i, ordenConsolidacion))
                throw std::invalid_argument("opción desconocida: " + args[i]);
        }
        // This runs after the loop, so --dir counts wherever it appears; it must come before any
        // carpetaDatos() call below.
        fijaCarpetaDatos(resuelveCarpetaDatos(dir, "vexlor-servidor"));
        const auto archivo = carpetaDatos() / servidor::AjustesServidor::kNombreArchivo;
        // A bad file throws std::runtime_error, which ends in exit 2.
        auto ajustes = servidor::AjustesServidor::lee(archivo);
        // The overrides change only this in-memory copy unless --guarda-config writes it.
        if (direccion) ajustes.direccion = *direccion;
        if (puerto) ajustes.puerto = *puerto;
        if (base) ajustes.baseDatos = *base;
        if (usuario) ajustes.usuarioBase = *usuario;
        // The keys file always comes from the data folder; lee never reads it from the ini.
        ajustes.archivoClaves = carpetaDatos() / servidor::ClavesSucursales::kNombreArchivo;
        // --guarda-config comes before every other action. A password environment variable that is
        // unset keeps the value read from the file, and the overrides above are saved too.
        if (guardar) {
            if (const char* p = std::getenv("VEXLOR_PASSWORD_BASE")) ajustes.passwordBase = Secreto(p);
            if (const char* p = std::getenv("VEXLOR_PASSWORD_ACCESO")) ajustes.passwordAcceso = Secreto(p);
            ajustes.escribe(archivo);
            std::cout << "Configuración guardada en " << archivo.string() << "\n";
            return 0;
        }
        // This is checked before the database requirement, so the fingerprint can be shown without
        // --base-datos.
        if (huella) {
            std::cout << servidor::huellaServidor(ajustes) << "\n";
            return 0;
        }
        // Every path below works with the head-office database.
        if (ajustes.baseDatos.empty()) throw std::invalid_argument("falta la base de datos (--base-datos)");

        TBitacoraConsola bitacora(std::cout);
        bitacora.NombreLog("Servidor");
        // The one-shot commands are tried in this fixed order, so if several are given, only the
        // first one runs.
        if (instalar) return servidor::instalaServidor(ajustes, archivo, administrador, bitacora);
        if (alta)
            return servidor::altaSucursal(ajustes, std::atoi(alta->first.c_str()), alta->second, bitacora, std::cout);
        if (reinicio)
            return servidor::reiniciaMarcas(ajustes, std::atoi(reinicio->first.c_str()), reinicio->second, bitacora);
        if (ordenConfiguracion) {
            // The administrator password comes only from the environment and never from the
            // command line.
            if (const char* p = std::getenv("VEXLOR_PASSWORD_ADMINISTRADOR"))
                ordenConfiguracion->passwordAdministrador = Secreto(p);
            return servidor::ejecutaOrdenConfiguracion(ajustes, *ordenConfiguracion, bitacora, std::cout);
        }
        if (ordenConsolidacion) return servidor::ejecutaConsolidacion(ajustes, *ordenConsolidacion, bitacora);
        // The readiness check guards only the long-running server; baseServidorLista fills mensaje
        // with the reason.
        if (std::string mensaje; !servidor::baseServidorLista(ajustes, mensaje)) {
            std::cerr << "VexlorServidor: " << mensaje << "\n";
            return 3;
        }
        // The process-wide log is registered only while the server runs, and it is cleared before
        // bitacora goes out of scope.
        fijaBitacoraProceso(&bitacora);
        bitacora.Log("<b>Vexlor Servidor " + std::string(kVersionPrograma));
        servidor::ServidorVexlor s(ajustes, bitacora);
        // inicia returns, and the main thread then blocks until a blocked termination signal is
        // delivered to it.
        s.inicia();
        const int senal = esperaSenalTerminacion();
        bitacora.Log("Señal " + std::to_string(senal) + " recibida; deteniendo el servidor");
        // The server is stopped before the log is unregistered, so its last lines still have
        // somewhere to go.
        s.detiene();
        fijaBitacoraProceso(nullptr);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "VexlorServidor: " << e.what() << "\n";
        return 2;
    }
}
