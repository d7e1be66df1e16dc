#pragma once
// The process-wide settings record, loaded from the settings tree
// ("Vexlor"/"Config_Cliente") with every default and bound, the marker files
// of the data folder and the settings file.
#include <functional>
#include <string>

namespace vx {

struct TConfigCliente {
    int puerto = 4445;
    std::string servidor;
    int existencias = 65;  // seconds; 0 switches the stock timer off
    int segundos = 60;
    int tiempoReconexion = 60;  // until the first load
    bool cerrarVexlor = false;
    int maximoPV = 100, maximoCompras = 100, maximoCxP = 100, maximoInventarios = 100, maximoVentas = 100,
        maximoCxC = 100, maximoExistencias = 2500, maximoCatalogos = 10000;
    std::string sufijoReplica;  // "_s" for the alternate branch of the database
    // Seconds a queued change's mark must be old before it is sent, where the
    // database has no registry of commits in progress (see VigiaMarcas).
    int segundosMarcaSegura = 5;
    // The database administrator as whom an upgrade ordered by the server
    // connects ("usuario_administrador").
    std::string usuarioAdministrador = "SYSDBA";
    // The link to the server: TLS unless "tls" is "N", accepting only the
    // server whose certificate has this SHA-256 fingerprint.
    bool tls = true;
    std::string huellaServidor;
};

// A copy of the record (written by the user-interface thread, read by all).
TConfigCliente ConfigCliente();
void fijaConfigCliente(const TConfigCliente& config);

// Reads one key of "Vexlor"/"Config_Cliente" (empty when missing).
using LectorAjuste = std::function<std::string(const std::string& dato)>;

// The key as a whole number bounded to [minimo, maximo]; `defecto` when it is
// missing or empty. A value that is not a number reads as its leading digits.
int LeeMaximo(const LectorAjuste& lee, const std::string& dato, int minimo, int defecto, int maximo);

// The database administrator's user name ("usuario_administrador", SYSDBA
// when missing or empty).
std::string LeeUsuarioAdministrador(const LectorAjuste& lee);

// The record as the settings read by `lee` give it (the fields not read keep
// their process-wide values); nothing is stored.
TConfigCliente LeeConfiguracion(const LectorAjuste& lee, int puertoArchivo);

// Fills the record from the settings read by `lee`, the settings file's port
// override (above 0 wins) and the marker files of the data folder; stores it
// process-wide and returns it.
TConfigCliente CargaConfiguracion(const LectorAjuste& lee, int puertoArchivo);

// The marker files of the data folder (only their existence counts).
inline constexpr const char* kMarcaSiempreLocal = "always_localhost";
inline constexpr const char* kMarcaSucursalAlterna = "config_sucursal_alterna";
// Keeps the desktop window in view, at the left of the screen, never hidden in the tray.
inline constexpr const char* kMarcaSiempreVisible = "always_show";
bool existeMarca(const char* nombre);

}  // namespace vx
