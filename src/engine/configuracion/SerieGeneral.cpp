/*
 * Applies one general series to the loaded series lists and turns them into rows for saving.
 * aplicaSerieGeneral edits the visible rows in place: concepts all get the series, and registers
 * get one series each. Purchases and sales get one per row, starting again at each document type,
 * with siguienteSerie giving each next series. filasSeries copies the visible rows of the ticked
 * kinds into a four-column SERIES table led by a general-series row. Every read or write first
 * moves the list's cursor to its row.
 */
#include "engine/configuracion/SerieGeneral.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <tuple>
#include <vector>

namespace vx::configuracion {
namespace {

// Columns of the lists (in kListasSeries' layouts).
constexpr std::size_t kSerieCaja = 3, kCaja = 1, kTipoCaja = 2, kPosicion = 5, kIdCaja = 0;
constexpr std::size_t kSerieConcepto = 2, kConsecutivoConcepto = 3, kNombreConcepto = 1, kIdConcepto = 6;
constexpr std::size_t kTipoDocto = 1, kSerieCompra = 2, kSerieVenta = 3, kIdCompra = 0, kIdVenta = 0;

std::string texto(TablaMemoria& t, std::size_t fila, std::size_t col) {
    t.irA(fila);
    return t.campo(col).asString();
}

void fija(TablaMemoria& t, std::size_t fila, std::size_t col, const std::string& v) {
    t.irA(fila);
    t.edita();
    t.campo(col).setTexto(v);
    t.graba();
}

// The rows that the branch filter shows, ordered by the key that `clave`
// gives each row.
template <class F>
std::vector<std::size_t> ordenPor(std::vector<std::size_t> filas, F clave) {
    // Keys are computed once per row before sorting, since each call of `clave` moves the list's
    // cursor; the stable sort keeps the filter's order among equal keys.
    std::map<std::size_t, decltype(clave(0))> claves;
    for (std::size_t i : filas) claves.emplace(i, clave(i));
    std::stable_sort(filas.begin(), filas.end(), [&](std::size_t a, std::size_t b) { return claves[a] < claves[b]; });
    return filas;
}

std::vector<std::size_t> ordenCajas(SeriesCargadas& s) {
    TablaMemoria& t = *s.listas[Cajas];
    return ordenPor(s.filasVisibles(Cajas), [&](std::size_t i) {
        t.irA(i);
        // Register name, then position within the register.
        return std::tuple(t.campo(kCaja).asString(), t.campo(kPosicion).asInt64());
    });
}

std::vector<std::size_t> ordenTipos(SeriesCargadas& s, ListaSeries lista) {
    return ordenPor(s.filasVisibles(lista), [&](std::size_t i) { return texto(*s.listas[lista], i, kTipoDocto); });
}

void aplicaConceptos(SeriesCargadas& s, ListaSeries lista, const std::string& serie) {
    TablaMemoria& t = *s.listas[lista];
    for (std::size_t i : s.filasVisibles(lista)) {
        fija(t, i, kSerieConcepto, serie);
        // An empty consecutive starts at "1"; an existing one is kept.
        if (texto(t, i, kConsecutivoConcepto).empty()) fija(t, i, kConsecutivoConcepto, "1");
    }
}

std::string aplicaCajas(SeriesCargadas& series, const std::string& serie) {
    TablaMemoria& t = *series.listas[Cajas];
    const auto orden = ordenCajas(series);
    std::string s = serie;
    for (std::size_t k = 0; k < orden.size(); ++k) {
        const std::string caja = texto(t, orden[k], kCaja);
        // "Error" is what siguienteSerie gives after "ZZZ"; rows of earlier registers are already
        // written when the message returns.
        if (s == "Error")
            return "No es posible dar una serie a la caja '" + caja + "'.\r\nPor favor asígnelo manualmente.";
        fija(t, orden[k], kSerieCaja, s);
        // The series moves on only where the next row belongs to another register, so all rows of
        // one register share it: series "A" with rows C1, C1, C2 gives A, A, B.
        if (k + 1 < orden.size() && texto(t, orden[k + 1], kCaja) != caja) s = siguienteSerie(s);
    }
    return {};
}

void aplicaPorTipo(SeriesCargadas& series, ListaSeries lista, std::size_t colSerie, const std::string& serie) {
    TablaMemoria& t = *series.listas[lista];
    std::string tipo, s;
    bool primero = true;
    for (std::size_t fila : ordenTipos(series, lista)) {
        const std::string actual = texto(t, fila, kTipoDocto);
        // Each document type starts again at the general series, and within a type each row takes
        // the next: series "A" with types F, F, P gives A, B, A.
        if (primero || actual != tipo) s = serie;
        primero = false;
        tipo = actual;
        fija(t, fila, colSerie, s);
        s = siguienteSerie(s);
    }
}

struct Salida {
    TablaMemoria& t;
    void fila(const std::string& tipo, const std::string& clave, const std::string& serie, const std::string& id) {
        t.agrega();
        t.campo(0u).setTexto(tipo);
        t.campo(1u).setTexto(clave);
        t.campo(2u).setTexto(serie);
        t.campo(3u).setTexto(id);
        t.graba();
    }
};

}  // namespace

std::string siguienteSerie(std::string s) {
    std::erase(s, ' ');
    // Blanks go first; an empty series or one longer than three comes back unchanged.
    if (s.empty() || s.size() > 3) return s;
    // Counts from the last character, carrying like an odometer over A to Z: "A" to "B", "AZ" to
    // "BA". Only character codes decide, so a character at or above 'Z' (lowercase too) becomes
    // 'A' and carries.
    for (std::size_t i = s.size(); i-- > 0;) {
        if (s[i] < 'Z') {
            ++s[i];
            return s;
        }
        s[i] = 'A';
    }
    // When every character carried, a one- or two-character series gains a leading "A" ("Z" to
    // "AA", "ZZ" to "AAA"); a three-character one yields "Error".
    return s.size() == 3 ? "Error" : "A" + s;
}

std::string serieGeneral(const std::string& escrita) {
    std::string r;
    for (char c : escrita)
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t') r += c;
    return r;
}

std::string folioConSerie(const std::string& folio, const std::string& serie) {
    std::string resto;
    for (char c : folio)
        if (c != ' ' && c != '@' && !(c >= 'A' && c <= 'Z')) resto += c;
    return serie + (resto.empty() ? "1" : resto);
}

std::string aplicaSerieGeneral(SeriesCargadas& s, const std::string& serie, const std::set<std::string>& tipos) {
    for (const char* tipo : kTiposSerie) {
        if (!tipos.count(tipo)) continue;
        const std::string t = tipo;
        if (t == "IN") aplicaConceptos(s, ConceptosIN, serie);
        else if (t == "CP") aplicaConceptos(s, ConceptosCP, serie);
        else if (t == "CC") aplicaConceptos(s, ConceptosCC, serie);
        else if (t == "CM") aplicaPorTipo(s, Compras, kSerieCompra, serie);
        else if (t == "VE") aplicaPorTipo(s, Ventas, kSerieVenta, serie);
        else if (const std::string error = aplicaCajas(s, serie); !error.empty()) return error;
    }
    return {};
}

std::unique_ptr<TablaMemoria> filasSeries(SeriesCargadas& s, const std::string& serie,
                                          const std::set<std::string>& tipos) {
    auto r = std::make_unique<TablaMemoria>("SERIES");
    for (const char* c : {"tipo", "clave", "serie"}) r->agregaCampo(c, tipo::kTexto, 50);
    r->agregaCampo("id", tipo::kEntero);
    r->abre();
    Salida salida{*r};
    // The first row is always the general series with id "0", whatever kinds are ticked.
    salida.fila("GR", "", serie, "0");
    const auto porTipo = [&](const char* tipo, ListaSeries lista, std::size_t colTipo, std::size_t colSerie,
                             std::size_t colId) {
        TablaMemoria& t = *s.listas[lista];
        for (std::size_t i : s.filasVisibles(lista))
            salida.fila(tipo, texto(t, i, colTipo), texto(t, i, colSerie), texto(t, i, colId));
    };
    const auto conceptos = [&](const char* tipo, ListaSeries lista) {
        porTipo(tipo, lista, kNombreConcepto, kSerieConcepto, kIdConcepto);
    };
    if (tipos.count("IN")) {
        conceptos("IN", ConceptosIN);
        // With "IN", an "IF" row carrying the general series follows the concept rows.
        salida.fila("IF", "", serie, "0");
    }
    if (tipos.count("PV")) porTipo("PV", Cajas, kTipoCaja, kSerieCaja, kIdCaja);
    if (tipos.count("CM")) porTipo("CM", Compras, kTipoDocto, kSerieCompra, kIdCompra);
    if (tipos.count("VE")) porTipo("VE", Ventas, kTipoDocto, kSerieVenta, kIdVenta);
    if (tipos.count("CP")) conceptos("CP", ConceptosCP);
    if (tipos.count("CC")) conceptos("CC", ConceptosCC);
    // "Vexlor" adds only the "RQ" row with the general series.
    if (tipos.count("Vexlor")) salida.fila("RQ", "", serie, "0");
    return r;
}

}  // namespace vx::configuracion
