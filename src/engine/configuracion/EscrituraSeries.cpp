/*
 * Writes the chosen series into the ERP on the caller's transaction. escribeSeries first updates
 * the concept folios of each ticked concept kind through escribeConceptos. When "IN" is ticked, it
 * then writes the next physical-count folio into the registry's company preferences. Last, it
 * passes the remaining kinds to GuardaSeries as rows built by filasSeries, with the requisition
 * folio read and written through the registry, and stores the general series.
 */
#include "engine/configuracion/EscrituraSeries.h"

#include <stdexcept>

#include "db/Util.h"
#include "db/fb/Sentencia.h"
#include "engine/configuracion/SerieGeneral.h"

namespace vx::configuracion {
namespace {

// With per-branch folios the series goes to the concept's folios of the
// chosen ERP branch (every branch's when none); without, the concept's
// next folio becomes the series followed by its consecutive.
void escribeConceptos(SeriesCargadas& s, const ConceptoSeries& c, std::int64_t sucursal, fb::Transaction& t) {
    fb::Statement q(t);
    // Table and column names come from the fixed list of concepts.
    if (s.foliosConceptos) {
        // Without a branch the sucursal clause is left out, so every branch's row for the concept
        // and system changes.
        q.setSQL({"UPDATE folios_conceptos", "SET serie=:s", "where concepto_id=:id", "  and sistema=:sistema",
                  sucursal > 0 ? "  and sucursal_id=:sucursal" : ""});
    } else {
        q.setSQL({std::string("UPDATE ") + c.tabla, "SET sig_folio=:sig_folio, folio_autom='S'",
                  std::string("where ") + c.id + "=:id"});
    }
    TablaMemoria& lista = *s.listas[c.lista];
    // Only the rows the branch filter shows are written; the one statement is executed again with
    // each row's parameters.
    for (std::size_t i : s.filasVisibles(c.lista)) {
        lista.irA(i);
        const std::string serie = lista.campo("Serie").asString();
        q.param("id").setInt64(lista.campo(0u).asInt64());
        if (s.foliosConceptos) {
            q.param("s").setString(serie);
            q.param("sistema").setString(c.sistema);
            // The sucursal parameter is bound only when the SQL above has it.
            if (sucursal > 0) q.param("sucursal").setInt64(sucursal);
        } else {
            // The next folio is the series joined to the row's consecutive (column 3), then
            // padded: series "B" and consecutive "15" give FolioRelleno("B15").
            q.param("sig_folio").setString(FolioRelleno(serie + lista.campo(3u).asString()));
        }
        q.exec();
    }
}

// One value of the ERP's company preferences, created when missing.
void escribePreferencia(fb::Transaction& t, std::int64_t carpeta, const char* nombre, const std::string& valor) {
    fb::Statement q(t);
    q.setSQL({"select elemento_id", "from registry", "where padre_id=:p", "  and nombre=:n"});
    q.param("p").setInt64(carpeta);
    q.param("n").setString(nombre);
    q.exec();
    // The entry's id when the folder already has that name, -1 when not.
    const std::int64_t id = q.eof() ? -1 : q.field(0u).asInt64();
    q.close();
    fb::Statement u(t);
    u.setSQL({"UPDATE or INSERT INTO registry", "(elemento_id,nombre,tipo,padre_id,valor)",
              "VALUES (:elemento_id,:nombre,'V',:padre,:valor)"});
    u.param("elemento_id").setInt64(id);
    u.param("nombre").setString(nombre);
    u.param("padre").setInt64(carpeta);
    u.param("valor").setString(valor);
    u.exec();
}

void escribeFolioInventario(const std::string& folio, fb::Transaction& t) {
    fb::Statement q(t);
    // The company preferences folder sits at the top of the registry (parent 0); without it
    // nothing is written and the exception reaches the caller.
    q.setSQL({"select elemento_id", "from registry", "where padre_id=0 and nombre='PreferenciasEmpresa'"});
    q.exec();
    if (q.eof()) throw std::runtime_error("La empresa no tiene la carpeta PreferenciasEmpresa en su registro.");
    const std::int64_t carpeta = q.field(0u).asInt64();
    q.close();
    std::string sinBlancos = folio;
    // Blanks are removed before padding, so "AB 12" is written as FolioRelleno("AB12").
    std::erase(sinBlancos, ' ');
    escribePreferencia(t, carpeta, "SIG_FOLIO_INVFIS", FolioRelleno(sinBlancos));
    // "S" turns on automatic numbering of the physical count, as folio_autom does for the
    // concepts.
    escribePreferencia(t, carpeta, "FOLIO_AUTOM_INVFIS", "S");
}

}  // namespace

RutaRegistro folioRequisiciones() { return {"", "Inventarios", "Traspasos", "FolioCons de requerimientos"}; }
RutaRegistro serieGeneralGuardada() { return {"", "Vexlor", "", "serie_general_documentos"}; }

void escribeSeries(SeriesCargadas& s, const SeriesElegidas& e, fb::Transaction& t) {
    // Concepts go straight to their tables here, so filasSeries below receives only the remaining
    // kinds.
    for (const ConceptoSeries& c : kConceptosSeries)
        if (e.tipos.count(c.sistema)) escribeConceptos(s, c, e.sucursalAS, t);
    if (e.tipos.count("IN")) escribeFolioInventario(e.folioInventario, t);
    // Registers, purchases, sales and the requisition folio go the way head
    // office's series go.
    std::set<std::string> resto;
    for (const char* tipo : {"PV", "CM", "VE", "Vexlor"})
        if (e.tipos.count(tipo)) resto.insert(tipo);
    RegistroEn registro(t);
    // The rows start with the general series row "GR", then the visible rows of each kind in
    // `resto` and, with "Vexlor", the requisition row.
    auto filas = filasSeries(s, e.serieGeneral, resto);
    DestinoSeries destino{t, [&] { return registro.lee(folioRequisiciones()); },
                          [&](const std::string& folio) { registro.escribe(folioRequisiciones(), folio); }, nullptr};
    destino.comprometePorTipo = false;
    GuardaSeries(*filas, destino);
    // Reached only when every earlier write ran without throwing.
    registro.escribe(serieGeneralGuardada(), e.serieGeneral);
}

}  // namespace vx::configuracion
