/*
 * Reads a company's document series from the ERP into six in-memory lists and writes received
 * series back into the ERP's folio tables. CargaSeries builds each list with nuevaLista, using the
 * field layout from camposDe, and fills it by running one statement whose columns are copied by
 * position. The write side is GuardaSeries. It walks received rows grouped by kind and keeps one
 * EscritorSerie per kind, which holds that kind's prepared update. When the kind changes, the
 * writer is closed: an optional commit, then a log line. The kinds "GR", "IF" and "RQ" have no
 * writer and are handled inline.
 */
#include "engine/configuracion/SeriesDocumentos.h"

#include <cctype>
#include <map>
#include <optional>
#include <vector>

#include "core/Texto.h"
#include "db/Util.h"
#include "schema/VerificaBase.h"

namespace vx::configuracion {
namespace {

// One column of a list: name, type and size, where 0 is used for the integer columns.
struct Campo {
    const char* nombre;
    int tipo;
    int tamano;
};

using Campos = std::vector<Campo>;

// The three concept lists share one layout and differ only in the id column's name and the
// consecutive column's name ("Consec" for CC). Series is column 2, which the concept copies strip
// of "@".
Campos camposConcepto(const char* id, const char* consecutivo) {
    return {{id, tipo::kEntero, 0},          {"Concepto", tipo::kTexto, 50},   {"Serie", tipo::kTexto, 3},
            {consecutivo, tipo::kTexto, 10}, {"sucursal_id", tipo::kEntero, 0}, {"Sucursal", tipo::kTexto, 50},
            {"serie_id", tipo::kEntero, 0}};
}

// Each list's fields, in the order they travel.
Campos camposDe(ListaSeries lista) {
    // Every enumerator has a case, so only a value outside the enum reaches the empty return and
    // yields a table without fields.
    switch (lista) {
    case Cajas:
        return {{"caja_id", tipo::kEntero, 0}, {"Caja", tipo::kTexto, 50},         {"tipo_docto", tipo::kTexto, 1},
                {"Serie", tipo::kTexto, 3},    {"Consecutivo", tipo::kEntero, 0}, {"Posicion", tipo::kEntero, 0},
                {"serie_id", tipo::kEntero, 0}};
    case Compras:
        return {{"folio_compras_id", tipo::kEntero, 0}, {"tipo_docto", tipo::kTexto, 50}, {"Serie", tipo::kTexto, 3},
                {"Consecutivo", tipo::kTexto, 10},      {"sucursal_id", tipo::kEntero, 0}, {"Sucursal", tipo::kTexto, 50},
                {"serie_id", tipo::kEntero, 0}};
    case Ventas:
        return {{"folio_ventas_id", tipo::kEntero, 0}, {"tipo_docto", tipo::kTexto, 50}, {"modalidad", tipo::kTexto, 10},
                {"Serie", tipo::kTexto, 3},            {"Consecutivo", tipo::kEntero, 0}, {"sucursal_id", tipo::kEntero, 0},
                {"Sucursal", tipo::kTexto, 50},        {"serie_id", tipo::kEntero, 0}};
    case ConceptosIN: return camposConcepto("concepto_in_id", "Consecutivo");
    case ConceptosCP: return camposConcepto("concepto_cp_id", "Consecutivo");
    case ConceptosCC: return camposConcepto("concepto_cc_id", "Consec");
    }
    return {};
}

// The table's name is taken from kListasSeries by the enum value, so the enum and that array must
// keep the same order. The table is opened before any row is added.
std::unique_ptr<TablaMemoria> nuevaLista(ListaSeries lista) {
    auto t = std::make_unique<TablaMemoria>(kListasSeries[lista]);
    for (const auto& c : camposDe(lista)) t->agregaCampo(c.nombre, c.tipo, c.tamano);
    t->abre();
    return t;
}

// Only ASCII letters count, whatever the locale.
bool esLetra(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "AB000123" gives "AB", "123" gives "", and "A1B" gives "A", because it stops at the first
// non-letter.
std::string_view letrasIniciales(std::string_view s) {
    std::size_t n = 0;
    while (n < s.size() && esLetra(s[n])) ++n;
    return s.substr(0, n);
}

// The ERP marks "no series" with "@".
std::string sinArroba(std::string s) {
    // Removes every '@', wherever it appears: "@" becomes "" and "A@" becomes "A".
    std::erase(s, '@');
    return s;
}

// Copies the rows of `q` into `lista` column by column; `columnaSerie`'s
// values lose the ERP's "@".
void copia(fb::Statement& q, TablaMemoria& lista, std::size_t columnaSerie) {
    // Column i of the statement goes to field i of the list, so the SELECT must list its columns
    // in camposDe's order and have at least as many. A null column leaves that field as agrega
    // created it.
    for (q.exec(); !q.eof(); q.next()) {
        lista.agrega();
        for (std::size_t i = 0; i < lista.numCampos(); ++i) {
            const auto campo = q.field(static_cast<unsigned>(i));
            if (campo.isNull()) continue;
            const std::string v = i == columnaSerie ? sinArroba(campo.asString()) : campo.asString();
            lista.campo(i).setTexto(v);
        }
        lista.graba();
    }
    q.close();
}

// Without per-branch concept folios: the concept's next folio, its capital
// letters as the series and the rest as the number.
void copiaSinFolios(fb::Statement& q, TablaMemoria& lista) {
    // Splits sig_folio by character: A–Z go to the series and everything else to the number.
    // "AB00012" gives "AB" and "00012", and "A1B2" gives "AB" and "12". The branch is 0, the
    // branch name stays unset, and serie_id repeats the concept id because there is no folio row.
    for (q.exec(); !q.eof(); q.next()) {
        std::string serie, numero;
        for (const char c : q.field(2u).asString()) (c >= 'A' && c <= 'Z' ? serie : numero) += c;
        lista.agrega();
        lista.campo(0u).setInt64(q.field(0u).asInt64());
        lista.campo(1u).setTexto(q.field(1u).asString());
        lista.campo(2u).setTexto(serie);
        lista.campo(3u).setTexto(numero);
        lista.campo(4u).setInt64(0);
        lista.campo(6u).setInt64(q.field(0u).asInt64());
        lista.graba();
    }
    q.close();
}

using Concepto = ConceptoSeries;

// An unknown kind falls back to the first entry, "IN".
const Concepto& concepto(std::string_view sistema) {
    for (const auto& c : kConceptosSeries)
        if (sistema == c.sistema) return c;
    return kConceptosSeries[0];
}

// With per-branch folios there is one row per folio_conceptos row of this kind, joined to its
// concept and ordered by concept name, and serie_id holds folio_concepto_id. Without them there is
// one row per concept, taken from its sig_folio.
std::unique_ptr<TablaMemoria> listaConceptos(const Concepto& c, bool folios, fb::Transaction& t) {
    auto lista = nuevaLista(c.lista);
    fb::Statement q(t);
    // Fixed names from the table above, never outside input.
    const std::string tabla = c.tabla, id = c.id, sistema = c.sistema;
    if (folios) {
        q.setSQL({"select n." + id + ", n.nombre, f.serie, f.consecutivo, f.sucursal_id, s.nombre, f.folio_concepto_id",
                  "from folios_conceptos f", "  join " + tabla + " n on n." + id + "=f.concepto_id",
                  "  left join sucursales s on s.sucursal_id=f.sucursal_id", "where f.sistema='" + sistema + "'",
                  "order by 2"});
        copia(q, *lista, 2);
    } else {
        q.setSQL({"select " + id + ",nombre,sig_folio", "from " + tabla, "order by 2"});
        copiaSinFolios(q, *lista);
    }
    return lista;
}

// A list filled by one statement; `columnaSerie` loses the ERP's "@".
std::unique_ptr<TablaMemoria> listaDe(ListaSeries cual, const std::vector<std::string>& sql, std::size_t columnaSerie,
                                      fb::Transaction& t) {
    auto lista = nuevaLista(cual);
    fb::Statement q(t);
    q.setSQL(sql);
    copia(q, *lista, columnaSerie);
    return lista;
}

// Register rows are ordered by register name, then by document type (V, O, D, R, I, P, others
// last). serie_id carries caja_id, which the "PV" writer uses as the register key.
std::unique_ptr<TablaMemoria> listaCajas(fb::Transaction& t) {
    // The document types of one register in their fixed order.
    return listaDe(Cajas,
                   {"select c.caja_id, c.nombre, f.tipo_docto, f.serie, f.consecutivo,",
                    "  case f.tipo_docto when 'V' then 0 when 'O' then 1 when 'D' then 2 when 'R' then 3",
                    "    when 'I' then 4 when 'P' then 5 else 6 end, c.caja_id",
                    "from folios_cajas f", "  join cajas c on c.caja_id=f.caja_id", "order by 2, 6"},
                   3, t);
}

// Without per-branch folios the branch columns are filled with 0 and '', so the column count still
// matches the purchases layout.
std::unique_ptr<TablaMemoria> listaCompras(bool folios, fb::Transaction& t) {
    const std::vector<std::string> sql =
        folios ? std::vector<std::string>{"select f.folio_compras_id, f.tipo_docto, f.serie, f.consecutivo ,s.sucursal_id, s.nombre",
                                          ",folio_compras_id", "from folios_compras f",
                                          "  left join sucursales s on s.sucursal_id=f.sucursal_id"}
               : std::vector<std::string>{"select f.folio_compras_id, f.tipo_docto, f.serie, f.consecutivo ,0 sucursal_id, '' nombre",
                                          ",folio_compras_id", "from folios_compras f"};
    return listaDe(Compras, sql, 2, t);
}

// Only sales folios of sistema 'VE' are read, ordered by document type and then invoicing mode.
std::unique_ptr<TablaMemoria> listaVentas(bool folios, fb::Transaction& t) {
    std::vector<std::string> sql{"select f.folio_ventas_id, f.tipo_docto, f.modalidad_facturacion, f.serie, f.consecutivo " +
                                     std::string(folios ? ",f.sucursal_id, s.nombre" : ", 0 sucursal_id, null as snom"),
                                 ", f.folio_ventas_id", "from folios_ventas f"};
    // The branch join is added only when the SELECT refers to s.nombre.
    if (folios) sql.push_back("  left join sucursales s on s.sucursal_id=f.sucursal_id");
    sql.insert(sql.end(), {"where sistema='VE'", "order by 2,3"});
    return listaDe(Ventas, sql, 3, t);
}

// Takes the first registry row named SIG_FOLIO_INVFIS under any parent, and reads "" when there is
// none, before turning it to display form.
std::string folioInventarioFisico(fb::Transaction& t) {
    fb::Statement q(t);
    q.setSQL({"select valor", "from registry", "where nombre = 'SIG_FOLIO_INVFIS'"});
    q.exec();
    const std::string folio = q.eof() ? std::string() : q.field(0u).asString();
    q.close();
    return FolioVisible(folio);
}

// ---- receipt ---------------------------------------------------------------------------------

// The statement that writes one kind's series and how a row fills it.
class EscritorSerie {
public:
    // Prepares the one update for this kind. A kind other than PV, VE, CM, IN, CC or CP gets no
    // SQL, so conocido() is false and GuardaSeries discards the writer.
    EscritorSerie(const std::string& tipo, const DestinoSeries& d) : tipo_(tipo), d_(d), q_(d.t) {
        if (tipo == "PV") q_.setSQL({"update folios_cajas", "set serie=:s", "where caja_id=:c and tipo_docto=:t"});
        else if (tipo == "VE")
            q_.setSQL({"UPDATE folios_ventas", "SET serie = :ser", "WHERE sistema = 'VE'", "  and tipo_docto = :tp_doc",
                       "  and folio_ventas_id = :id"});
        else if (tipo == "CM")
            q_.setSQL({"UPDATE folios_compras", "SET serie = :ser", "WHERE tipo_docto = :tp_doc",
                       "  and folio_compras_id = :id"});
        else if (esConcepto())
            q_.setSQL({"UPDATE folios_conceptos", "SET serie = :ser", std::string("WHERE sistema = '") + concepto(tipo).sistema + "'",
                       "  and concepto_id = :con_id", "  and folio_concepto_id = :id"});
    }

    bool conocido() const { return tipo_ == "PV" || tipo_ == "VE" || tipo_ == "CM" || esConcepto(); }

    // A row is read as (kind, key, series, id). For PV the key is the document type letter and the
    // id the register. For concepts the key is the concept's name and the id folio_concepto_id.
    // For VE and CM the key is tipo_docto and the id the folio row's id.
    void escribe(TablaMemoria& fila) {
        const std::string clave = fila.campo(1u).asString(), serie = fila.campo(2u).asString();
        const std::int64_t id = fila.campo(3u).asInt64();
        if (tipo_ == "PV") {
            q_.param("s").setString(serie);
            q_.param("c").setInt64(id);
            q_.param("t").setString(clave);
        } else if (esConcepto()) {
            const auto con = conceptoPorNombre(clave);
            // A concept the branch does not have changes nothing.
            if (!con) return;
            q_.param("ser").setString(serie);
            q_.param("con_id").setInt64(*con);
            q_.param("id").setInt64(id);
        } else {
            q_.param("ser").setString(serie);
            q_.param("tp_doc").setString(clave);
            q_.param("id").setInt64(id);
        }
        q_.exec();
    }

private:
    bool esConcepto() const { return tipo_ == "IN" || tipo_ == "CC" || tipo_ == "CP"; }

    // Runs one lookup per row; when names repeat, the first row returned is used.
    std::optional<std::int64_t> conceptoPorNombre(const std::string& nombre) {
        const Concepto& c = concepto(tipo_);
        fb::Statement q(d_.t);
        q.setSQL({std::string("SELECT ") + c.id, std::string("FROM ") + c.tabla, "WHERE nombre = :nom"});
        q.param("nom").setString(nombre);
        q.exec();
        return q.eof() ? std::nullopt : std::optional(q.field(0u).asInt64());
    }

    std::string tipo_;
    // Held by reference, so the DestinoSeries must outlive the writer; GuardaSeries keeps both
    // within one call.
    const DestinoSeries& d_;
    fb::Statement q_;
};

// The tail of the log line written when a kind is closed; a kind without an entry logs nothing.
const char* cierreDe(const std::string& tipo) {
    static const std::map<std::string, const char*> kCierres{
        {"PV", " -> Punto de venta"}, {"VE", " -> Ventas."},  {"CM", " -> Compras."},
        {"IN", " -> Inventarios."},   {"CC", " -> Cuentas por Cobrar."}, {"CP", " -> Cuentas por Pagar."}};
    const auto it = kCierres.find(tipo);
    return it == kCierres.end() ? nullptr : it->second;
}

// The next physical-count folio of the ERP's registry with the new series.
void seriaInventarioFisico(const std::string& serie, const DestinoSeries& d) {
    // Only the registry entry under the root's "PreferenciasEmpresa" is changed. Without it,
    // nothing is written, committed or logged.
    fb::Statement q(d.t);
    q.setSQL({"select valor, elemento_id", "from registry", "where nombre = 'SIG_FOLIO_INVFIS'", "  and padre_id in",
              "  (select elemento_id", "   from registry", "   where nombre = 'PreferenciasEmpresa'",
              "     and padre_id = 0)"});
    q.exec();
    if (q.eof()) return;
    const std::string folio = q.field(0u).asString();
    const std::int64_t id = q.field(1u).asInt64();
    q.close();
    fb::Statement u(d.t);
    u.setSQL({"update registry", "set valor=:v", "where elemento_id=:id"});
    u.param("v").setString(reemplazaSerie(folio, serie));
    u.param("id").setInt64(id);
    u.exec();
    if (d.comprometePorTipo) d.t.commitRetaining();
    registra(d.log, " -> Tomas de inventario.");
}

}  // namespace

// Every list gets its fields and no rows; the other members keep their defaults (no per-branch
// folios, branch 0).
SeriesCargadas seriesVacias() {
    SeriesCargadas r;
    for (std::size_t i = 0; i < r.listas.size(); ++i) r.listas[i] = nuevaLista(static_cast<ListaSeries>(i));
    return r;
}

// Whether FOLIOS_CONCEPTOS exists decides the queries for concepts, purchases and sales, but not
// for registers. Each list is stored at its enum index, so the order of the reads does not affect
// placement.
SeriesCargadas CargaSeries(fb::Database& db, fb::Transaction& t) {
    const bool folios = esquema::TablaExiste(db, "FOLIOS_CONCEPTOS");
    SeriesCargadas r;
    r.foliosConceptos = folios;
    r.listas[Cajas] = listaCajas(t);
    r.listas[ConceptosIN] = listaConceptos(concepto("IN"), folios, t);
    r.folioInventario = folioInventarioFisico(t);
    r.listas[Compras] = listaCompras(folios, t);
    r.listas[Ventas] = listaVentas(folios, t);
    r.listas[ConceptosCP] = listaConceptos(concepto("CP"), folios, t);
    r.listas[ConceptosCC] = listaConceptos(concepto("CC"), folios, t);
    return r;
}

// Moves the list's current row while filtering. The register list has no sucursal_id column, so it
// is never filtered. Example: with sucursal_id 3 and rows of branches 0, 3 and 5, only index 1 is
// returned, so rows marked 0 are hidden once a branch is chosen.
std::vector<std::size_t> SeriesCargadas::filasVisibles(ListaSeries lista) const {
    TablaMemoria& t = *listas[lista];
    std::vector<std::size_t> filas;
    const int columna = lista == Cajas ? -1 : t.indiceCampo("sucursal_id");
    for (std::size_t i = 0; i < t.numFilas(); ++i) {
        if (columna >= 0 && sucursal_id != 0) {
            t.irA(i);
            if (t.campo(static_cast<std::size_t>(columna)).asInt64() != sucursal_id) continue;
        }
        filas.push_back(i);
    }
    return filas;
}

// Only leading letters count on both sides. A series "X1" contributes "X" and a series "12"
// contributes nothing, leaving the number alone to be padded.
std::string reemplazaSerie(std::string_view folio, std::string_view serie) {
    // The number keeps its value; its zeros are the padded form's.
    const std::string numero = FolioVisible(folio.substr(letrasIniciales(folio).size()));
    return FolioRelleno(std::string(letrasIniciales(serie)) + numero, 9);
}

// Shared state: the current kind, its writer, and a flag that makes the first "GR" row the only
// one logged. Rows of one kind must be consecutive; a kind that reappears later gets a new writer,
// and another commit and log line.
void GuardaSeries(TablaMemoria& mSeries, const DestinoSeries& d) {
    std::string tipo;
    std::unique_ptr<EscritorSerie> escritor;
    bool general = false;
    // Commits and logs only when the kind had a writer, so "GR", "RQ" and unknown kinds close
    // without either. "IF" commits and logs on its own.
    auto cierra = [&] {
        if (!escritor) return;
        if (d.comprometePorTipo) d.t.commitRetaining();
        if (const char* c = cierreDe(tipo)) registra(d.log, c);
        escritor.reset();
    };
    for (mSeries.primero(); !mSeries.eof(); mSeries.siguiente()) {
        const std::string clase = recorta(mSeries.campo(0u).asString());
        // Rows with no third field read as an empty series.
        const std::string serie = mSeries.numCampos() > 2 ? recorta(mSeries.campo(2u).asString()) : std::string();
        if (clase != tipo) {
            cierra();
            tipo = clase;
            if (auto e = std::make_unique<EscritorSerie>(tipo, d); e->conocido()) escritor = std::move(e);
        }
        // A short row still switches the kind (closing the previous one) but writes nothing.
        if (mSeries.numCampos() < 4) continue;
        if (tipo == "GR" && !general) {
            general = true;
            registra(d.log, "  La nueva serie general es: " + serie);
        } else if (tipo == "IF") {
            seriaInventarioFisico(serie, d);
        } else if (tipo == "RQ") {
            // The requisition folio goes through the destination's callbacks, with no commit made
            // for it here.
            d.guardaFolioRequisiciones(reemplazaSerie(d.leeFolioRequisiciones(), serie));
        } else if (escritor) {
            escritor->escribe(mSeries);
        }
    }
    // Closes the last kind, which no later row would close.
    cierra();
}

}  // namespace vx::configuracion
