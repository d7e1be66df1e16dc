/*
 * Applies the send and receive flags of replicated tables to the local orb_sync_tablas and reports
 * what changed. aplicaArbol reads the flags from a received table. aplicaEstados writes them in
 * one transaction, compares them with the values read beforehand, commits, and then switches
 * capture per table through activaCapturas. reporteArbol turns the changes into log lines grouped
 * by grupo. The suffix picks which envia/recibe column pair is read and written.
 */
#include "engine/configuracion/ArbolReplicacion.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

#include "core/Texto.h"
#include "db/fb/Sentencia.h"
#include "schema/captura/DisparadoresCaptura.h"

namespace vx::configuracion {
namespace {

struct TablaLocal {
    std::string nombre;
    CambioArbol datos;
};

std::map<int, TablaLocal> tablasLocales(fb::Transaction& t, const std::string& sufijo) {
    fb::Statement q(t);
    // Fields are read by position: 0 id, 1 grupo, 2 nombre, 3 descripcion, 4 tipo, 5 envia, 6
    // recibe, 7 orden. A null orden counts as 0.
    q.setSQL({"select id, grupo, nombre, descripcion, tipo, envia" + sufijo + ", recibe" + sufijo + ", orden",
              "from orb_sync_tablas"});
    std::map<int, TablaLocal> r;
    for (q.exec(); !q.eof(); q.next()) {
        TablaLocal& l = r[q.field(0u).asInt()];
        l.nombre = recorta(q.field(2u).asString());
        l.datos = {recorta(q.field(1u).asString()), recorta(q.field(3u).asString()), recorta(q.field(4u).asString()),
                   q.field(7u).isNull() ? 0 : q.field(7u).asInt(), recorta(q.field(5u).asString()) == "S",
                   recorta(q.field(6u).asString()) == "S"};
    }
    return r;
}

// The id of a received row; none when it does not read as one.
std::optional<int> idDe(TablaMemoria& mRR) {
    long long id = 0;
    // The first cell must be a whole number from 1 to 1000000; a null, non-integer or out-of-range
    // cell drops the row.
    if (mRR.campo(0u).isNull() || !esEntero(recorta(mRR.campo(0u).asString()), id) || id <= 0 || id > 1000000)
        return std::nullopt;
    return static_cast<int>(id);
}

// Only "S" after trimming counts as on; anything else, including empty, is off.
bool bandera(TablaMemoria& mRR, std::size_t i) { return recorta(mRR.campo(i).asString()) == "S"; }

// Characters, not bytes: descriptions carry accents.
std::size_t largoUtf8(const std::string& s) { return utf8ALatin1(s).size(); }

std::string siNo(bool b) { return b ? "Si" : "No"; }

std::string cuenta(std::size_t n, const char* singular, const char* plural) {
    // cuenta(1, ...) gives "1 catálogo" and cuenta(3, ...) gives "3 catálogos".
    return n == 1 ? std::string("1 ") + singular : std::to_string(n) + " " + plural;
}

}  // namespace

std::vector<CambioArbol> aplicaEstados(fb::Database& admin, const std::vector<EstadoTabla>& estados,
                                       const std::string& sufijo) {
    // With nowait, a row another transaction holds makes the update fail at once instead of
    // waiting.
    fb::Transaction t(admin, {"write", "read_committed", "rec_version", "nowait"});
    auto locales = tablasLocales(t, sufijo);
    fb::Statement u(t);
    u.setSQL({"UPDATE orb_sync_tablas", "SET envia" + sufijo + " = :env, recibe" + sufijo + " = :rec", "WHERE id = :id"});
    std::vector<CambioArbol> cambios;
    std::vector<esquema::EstadoCaptura> capturas;
    for (const EstadoTabla& e : estados) {
        u.param("env").setString(e.envia ? "S" : "N");
        u.param("rec").setString(e.recibe ? "S" : "N");
        u.param("id").setInt(e.id);
        // Every received id is updated, including ids not read beforehand, whose update simply
        // matches no row. Only ids read beforehand are reported or have their capture switched.
        u.exec();
        const auto it = locales.find(e.id);
        if (it == locales.end()) continue;
        CambioArbol& local = it->second.datos;
        // A change is recorded only when a flag differs from the stored copy. A repeated id is
        // compared with the copy already updated, so it is reported at most once per flag change.
        if (local.envia != e.envia || local.recibe != e.recibe) {
            local.envia = e.envia;
            local.recibe = e.recibe;
            cambios.push_back(local);
        }
        // Capture is listed for every known table, changed or not, with its name in upper case.
        capturas.push_back({mayusculas(it->second.nombre), e.envia});
    }
    t.commit();
    // Captures are switched only after the flags are committed.
    esquema::activaCapturas(admin, capturas);
    return cambios;
}

std::vector<CambioArbol> aplicaArbol(fb::Database& admin, TablaMemoria& mRR, const std::string& sufijo) {
    std::vector<EstadoTabla> estados;
    // With fewer than three columns the list stays empty and no row is updated.
    if (mRR.numCampos() >= 3)
        for (mRR.primero(); !mRR.eof(); mRR.siguiente())
            if (const auto id = idDe(mRR)) estados.push_back({*id, bandera(mRR, 1), bandera(mRR, 2)});
    return aplicaEstados(admin, estados, sufijo);
}

std::vector<std::string> reporteArbol(std::vector<CambioArbol> cambios) {
    if (cambios.empty()) return {"No se modificó ninguna configuración de replicación."};
    // A stable sort by tipo, grupo and orden: equal entries keep the received order, and each
    // group's lines come together under one header.
    std::stable_sort(cambios.begin(), cambios.end(), [](const CambioArbol& a, const CambioArbol& b) {
        return std::tie(a.tipo, a.grupo, a.orden) < std::tie(b.tipo, b.grupo, b.orden);
    });
    std::size_t ancho = 0;
    // The widest description, counted in characters, sets where the flags start. Each line pads to
    // that width plus two, so with widths 10 and 6 the shorter one gets 6 spaces.
    for (const auto& c : cambios) ancho = std::max(ancho, largoUtf8(c.descripcion));
    std::vector<std::string> r;
    std::size_t catalogos = 0;
    const std::string* grupo = nullptr;
    for (const auto& c : cambios) {
        // A header goes out whenever the group differs from the previous line's group.
        if (!grupo || *grupo != c.grupo) r.push_back(c.grupo);
        grupo = &c.grupo;
        // Tipo "C" counts as a catalogue; every other tipo is counted as a document.
        catalogos += c.tipo == "C";
        r.push_back(" + " + c.descripcion + std::string(ancho + 2 - largoUtf8(c.descripcion), ' ') + "E:" +
                    siNo(c.envia) + "  R:" + siNo(c.recibe));
    }
    const std::size_t documentos = cambios.size() - catalogos;
    std::string resumen = "Se modificó la replicación de ";
    // For example, 2 catalogues and 1 document give "Se modificó la replicación de 2 catálogos y 1
    // documento.".
    if (catalogos) resumen += cuenta(catalogos, "catálogo", "catálogos");
    if (catalogos && documentos) resumen += " y ";
    if (documentos) resumen += cuenta(documentos, "documento", "documentos");
    // A blank line separates the listed changes from the summary.
    r.push_back("");
    r.push_back(resumen + ".");
    return r;
}

}  // namespace vx::configuracion
