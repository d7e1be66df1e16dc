#pragma once
// The general settings of the configuration window ("Vexlor"/"Config_Cliente"):
// read as the program loads them, bounded by the window's own limits (wider
// than the loader's: they are what a user may type) and written back in one
// place, so the window and any script save them alike.
#include <functional>
#include <string>

#include "db/ConfigCliente.h"

namespace vx {

struct AjustesGenerales {
    std::string servidor;
    int puerto = 4445, segundos = 60, tiempoReconexion = 20;
    int maximoPV = 100, maximoCompras = 100, maximoCxP = 100, maximoInventarios = 100, maximoVentas = 100,
        maximoCxC = 100, maximoExistencias = 2500, maximoCatalogos = 10000;
    int diasCola = 21, diasLogs = 25;
    bool cerrarVexlor = false;
    bool calcularExistencias = true;
    int existencias = 65;  // seconds between stock calculations
    bool operator==(const AjustesGenerales&) const = default;
};

// The settings as the program's loader reads them (same defaults and bounds).
AjustesGenerales leeAjustesGenerales(const LectorAjuste& lee);

// The window's bounds: document batches 1 to 9999, catalogues 10 to 9999,
// stock batch 10 to 1999, stock interval at least 10, queue days 3 to 20,
// log days at least 5, reconnection at least 10, cycle 10 to 999, port 10 to
// 65535.
AjustesGenerales acotaAjustes(AjustesGenerales a);

// The cycle box on its own, as it is bounded when the user leaves it.
int acotaSegundos(int segundos);

// Why an access password cannot be saved; empty when it can.
std::string revisaContrasena(const std::string& contrasena);

// Writes every key, bounded, in the window's order.
using EscritorAjuste = std::function<void(const std::string& dato, const std::string& valor)>;
void escribeAjustesGenerales(const AjustesGenerales& ajustes, const EscritorAjuste& escribe);

}  // namespace vx
