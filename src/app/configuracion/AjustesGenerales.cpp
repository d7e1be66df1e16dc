/*
 * Converts the general client settings between the key/value store and `AjustesGenerales`. Reading
 * reuses the program's configuration loader and adds three keys read here. `acotaAjustes` clamps
 * each field to the window's limits. Writing always bounds first, so out-of-range values are never
 * stored. Keys are written in a fixed order, with one `escribe` call per key.
 */
#include "app/configuracion/AjustesGenerales.h"

#include <algorithm>

#include "core/Texto.h"
#include "services/PurgeSyncCliente.h"

namespace vx {
namespace {

int entre(int v, int minimo, int maximo) { return std::clamp(v, minimo, maximo); }

// Passed as the upper limit where the reader should impose no real ceiling.
constexpr int kSinTope = 1 << 30;

}  // namespace

AjustesGenerales leeAjustesGenerales(const LectorAjuste& lee) {
    const TConfigCliente c = LeeConfiguracion(lee, 0);
    AjustesGenerales a;
    a.servidor = c.servidor;
    a.puerto = c.puerto;
    a.segundos = c.segundos;
    a.tiempoReconexion = c.tiempoReconexion;
    a.maximoPV = c.maximoPV;
    a.maximoCompras = c.maximoCompras;
    a.maximoCxP = c.maximoCxP;
    a.maximoInventarios = c.maximoInventarios;
    a.maximoVentas = c.maximoVentas;
    a.maximoCxC = c.maximoCxC;
    a.maximoExistencias = c.maximoExistencias;
    a.maximoCatalogos = c.maximoCatalogos;
    a.cerrarVexlor = c.cerrarVexlor;
    const std::string calcular = recorta(lee("calcular_existencias"));
    // A missing or blank value counts as yes. Otherwise only an exact "S" after trimming counts,
    // so "s" or "N" both turn stock calculation off.
    a.calcularExistencias = calcular.empty() || calcular == "S";
    a.existencias = LeeMaximo(lee, "existencias", 10, 65, kSinTope);
    a.diasCola = LeeMaximo(lee, "dias_cola_replicación", 1, TPurgeSync::kDiasColaPorOmision, kSinTope);
    a.diasLogs = LeeMaximo(lee, "dias_logs", 1, TPurgeSync::kDiasLogsPorOmision, kSinTope);
    return a;
}

int acotaSegundos(int segundos) { return entre(segundos, 10, 999); }

AjustesGenerales acotaAjustes(AjustesGenerales a) {
    // Each document batch is clamped to 1..9999. For example, 0 becomes 1 and 20000 becomes 9999.
    for (int* documentos : {&a.maximoPV, &a.maximoCompras, &a.maximoCxP, &a.maximoInventarios, &a.maximoVentas,
                            &a.maximoCxC})
        *documentos = entre(*documentos, 1, 9999);
    a.maximoCatalogos = entre(a.maximoCatalogos, 10, 9999);
    a.maximoExistencias = entre(a.maximoExistencias, 10, 1999);
    // These fields have only a floor: an interval of 5 becomes 10, while one of 500 stays 500.
    a.existencias = std::max(a.existencias, 10);
    // Queue days are clamped to 3..20, so the struct's default of 21 is stored as 20.
    a.diasCola = entre(a.diasCola, 3, 20);
    a.diasLogs = std::max(a.diasLogs, 5);
    a.tiempoReconexion = std::max(a.tiempoReconexion, 10);
    a.segundos = acotaSegundos(a.segundos);
    a.puerto = entre(a.puerto, 10, 65535);
    a.servidor = recorta(a.servidor);
    return a;
}

std::string revisaContrasena(const std::string& contrasena) {
    if (contrasena.empty()) return "Indique una contraseña para que los clientes puedan conectarse.";
    // Length is counted after conversion to Latin-1, one byte per character. So "año1" passes as
    // four characters, although it takes five bytes in UTF-8.
    if (utf8ALatin1(contrasena).size() < 4) return "La contraseña debe tener al menos 4 caracteres.";
    return {};
}

void escribeAjustesGenerales(const AjustesGenerales& ajustes, const EscritorAjuste& escribe) {
    // The caller's struct is never stored as it is. For example, a port of 5 is saved as 10 and a
    // cycle of 1000 seconds as 999.
    const AjustesGenerales a = acotaAjustes(ajustes);
    const auto n = [](int v) { return std::to_string(v); };
    escribe("puerto", n(a.puerto));
    escribe("calcular_existencias", a.calcularExistencias ? "S" : "N");
    escribe("existencias", n(a.existencias));
    escribe("servidor", a.servidor);
    escribe("segundos", n(a.segundos));
    escribe("maximoPV", n(a.maximoPV));
    escribe("maximoCompras", n(a.maximoCompras));
    escribe("maximoCxP", n(a.maximoCxP));
    escribe("maximoInventarios", n(a.maximoInventarios));
    escribe("maximoVentas", n(a.maximoVentas));
    escribe("maximoCxC", n(a.maximoCxC));
    escribe("maximoExistencias", n(a.maximoExistencias));
    escribe("maximoCatalogos", n(a.maximoCatalogos));
    escribe("dias_cola_replicación", n(a.diasCola));
    escribe("dias_logs", n(a.diasLogs));
    escribe("TiempoReconexión", n(a.tiempoReconexion));
    escribe("cerrar_vexlor", a.cerrarVexlor ? "S" : "N");
}

}  // namespace vx
