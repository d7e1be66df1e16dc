/*
 * Keeps the client configuration as one mutex-guarded global and fills it from a key reader.
 * LeeConfiguracion starts from the current global and overwrites each field from its key, with a
 * default and a range; CargaConfiguracion also stores the result. ConfigCliente hands out copies,
 * so a change takes effect only through fijaConfigCliente.
 */
#include "db/ConfigCliente.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "core/Carpeta.h"
#include "core/Texto.h"

namespace vx {
namespace {

std::mutex gCandado;
TConfigCliente gConfig;

int acota(long long v, int minimo, int maximo) {
    return static_cast<int>(std::clamp<long long>(v, minimo, maximo));
}

// A stored number, or the default when the key is missing or empty.
long long numero(const LectorAjuste& lee, const std::string& dato, long long defecto) {
    const std::string v = recorta(lee(dato));
    return v.empty() ? defecto : numeroInicial(v);
}

}  // namespace

TConfigCliente ConfigCliente() {
    std::lock_guard l(gCandado);
    return gConfig;
}

void fijaConfigCliente(const TConfigCliente& config) {
    std::lock_guard l(gCandado);
    gConfig = config;
}

bool existeMarca(const char* nombre) {
    const auto carpeta = carpetaDatosFijada();
    std::error_code ec;
    return carpeta && std::filesystem::exists(*carpeta / nombre, ec);
}

std::string LeeUsuarioAdministrador(const LectorAjuste& lee) {
    const std::string usuario = recorta(lee("usuario_administrador"));
    return usuario.empty() ? "SYSDBA" : usuario;
}

int LeeMaximo(const LectorAjuste& lee, const std::string& dato, int minimo, int defecto, int maximo) {
    const std::string v = recorta(lee(dato));
    if (v.empty()) return defecto;
    return acota(numeroInicial(v), minimo, maximo);
}

TConfigCliente LeeConfiguracion(const LectorAjuste& lee, int puertoArchivo) {
    TConfigCliente c = ConfigCliente();
    // A port from the settings file wins over the key. Otherwise a missing key gives 4445, and
    // other values are clamped to 0..65535.
    c.puerto = puertoArchivo > 0 ? puertoArchivo : acota(numero(lee, "puerto", 4445), 0, 65535);
    // The marker file in the data folder forces localhost whatever the key says; with no data
    // folder set, there is no marker.
    if (existeMarca(kMarcaSiempreLocal)) c.servidor = "localhost";
    else c.servidor = lee("servidor");
    const long long existencias = numero(lee, "existencias", 65);
    // Values under 10 become 10, and an empty key gives 65. Then a calcular_existencias other than
    // "S" sets the field to 0, with an empty value counting as "S".
    c.existencias = existencias < 10 ? 10 : acota(existencias, 10, 1 << 30);
    std::string calcular = recorta(lee("calcular_existencias"));
    if (calcular.empty()) calcular = "S";
    if (calcular != "S") c.existencias = 0;
    c.segundos = acota(numero(lee, "segundos", 60), 10, 999);
    // The key name has an accent and must match exactly.
    c.tiempoReconexion = acota(numero(lee, "TiempoReconexión", 20), 10, 999);
    // Only an exact "S" turns it on; unlike tls, the value is neither trimmed nor upper-cased.
    c.cerrarVexlor = lee("cerrar_vexlor") == "S";
    c.maximoPV = LeeMaximo(lee, "maximoPV", 1, 100, 9999);
    c.maximoCompras = LeeMaximo(lee, "maximoCompras", 1, 100, 9999);
    c.maximoCxP = LeeMaximo(lee, "maximoCxP", 1, 100, 9999);
    c.maximoInventarios = LeeMaximo(lee, "maximoInventarios", 1, 100, 9999);
    c.maximoVentas = LeeMaximo(lee, "maximoVentas", 1, 100, 9999);
    c.maximoCxC = LeeMaximo(lee, "maximoCxC", 1, 100, 9999);
    c.maximoExistencias = LeeMaximo(lee, "maximoExistencias", 10, 2500, 30000);
    c.maximoCatalogos = LeeMaximo(lee, "maximoCatalogos", 10, 10000, 99999);
    c.segundosMarcaSegura = LeeMaximo(lee, "segundos_marca_segura", 1, 5, 600);
    c.usuarioAdministrador = LeeUsuarioAdministrador(lee);
    // TLS stays on unless the key is "N" in either case.
    c.tls = mayusculas(recorta(lee("tls"))) != "N";
    c.huellaServidor = recorta(lee("huella_servidor"));
    return c;
}

TConfigCliente CargaConfiguracion(const LectorAjuste& lee, int puertoArchivo) {
    TConfigCliente c = LeeConfiguracion(lee, puertoArchivo);
    fijaConfigCliente(c);
    return c;
}

}  // namespace vx
