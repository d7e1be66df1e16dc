/*
 * Checks the series lists before they are saved. revisaSeries runs, for the ticked kinds only, the
 * register clash check, the physical-count folio shape and the sales clash check, stopping at the
 * first failure. Both clash checks use primeraRepetida over the rows the branch filter shows.
 * tipoRepetido is a separate check by document type.
 */
#include "engine/configuracion/RevisionSeries.h"

#include <map>
#include <utility>

namespace vx::configuracion {
namespace {

// ASCII letters only; accented letters, digits and signs count as non-letters.
bool esLetra(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string campo(TablaMemoria& t, std::size_t fila, std::string_view nombre) {
    t.irA(fila);
    return t.campo(nombre).asString();
}

// The first of `filas` whose (type, series) a row of another `grupo` has
// too; the row returned is the first one of that pair, as the user finds it.
std::optional<std::size_t> primeraRepetida(TablaMemoria& t, const std::vector<std::size_t>& filas,
                                           std::string_view grupo) {
    struct Primera {
        std::size_t fila;
        std::string grupo;
    };
    std::map<std::pair<std::string, std::string>, Primera> vistas;
    for (std::size_t i : filas) {
        const std::string propio = campo(t, i, grupo);
        // The key is (tipo_docto, Serie); the first row of each pair and its group are kept, and
        // later rows are compared only with them.
        const auto [it, nueva] = vistas.try_emplace({campo(t, i, "tipo_docto"), campo(t, i, "Serie")}, Primera{i, propio});
        // Example: rows 4 and 7 share type and series under registers A and B; at row 7 the groups
        // differ, so row 4 is returned. Repeats within one group are not reported.
        if (!nueva && it->second.grupo != propio) return it->second.fila;
    }
    return std::nullopt;
}

}  // namespace

bool folioInventarioValido(std::string_view folio) {
    std::size_t letras = 0;
    bool numero = false;
    for (char c : folio) {
        if (c == ' ') continue;
        // "AB 12" passes; "ABCD1" fails at the fourth letter; "1A" and "A1B" fail on a letter
        // after a non-letter; an empty folio passes.
        if (!esLetra(c)) numero = true;
        else if (numero || ++letras > 3) return false;
    }
    return true;
}

std::optional<std::size_t> serieRepetidaEnCajas(SeriesCargadas& s) {
    return primeraRepetida(*s.listas[Cajas], s.filasVisibles(Cajas), "Caja");
}

std::optional<std::size_t> serieRepetidaEnVentas(SeriesCargadas& s) {
    return primeraRepetida(*s.listas[Ventas], s.filasVisibles(Ventas), "folio_ventas_id");
}

bool tipoRepetido(SeriesCargadas& s, ListaSeries lista) {
    TablaMemoria& t = *s.listas[lista];
    std::set<std::string> vistos;
    for (std::size_t i : s.filasVisibles(lista)) {
        const std::string tipo = campo(t, i, "tipo_docto");
        // In sales, D and F rows are skipped, so only the other types are checked for repeats.
        if (lista == Ventas && (tipo == "D" || tipo == "F")) continue;
        if (!vistos.insert(tipo).second) return true;
    }
    return false;
}

std::optional<FallaSeries> revisaSeries(SeriesCargadas& s, const std::set<std::string>& tipos,
                                        std::string_view folioInventario) {
    if (tipos.count("PV"))
        if (const auto fila = serieRepetidaEnCajas(s))
            return FallaSeries{"PV", fila, "No debe haber series repetidas con otras cajas para el mismo tipo de documento."};
    if (tipos.count("IN") && !folioInventarioValido(folioInventario))
        return FallaSeries{"IN", std::nullopt, "El folio del inventario físico no tiene un formato válido."};
    if (tipos.count("VE"))
        if (const auto fila = serieRepetidaEnVentas(s))
            return FallaSeries{"VE", fila, "Hay una serie repetida, debe configurar las series de Ventas manualmente."};
    return std::nullopt;
}

}  // namespace vx::configuracion
