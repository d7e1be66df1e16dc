/*
 * Loads the replication catalogue into a tree, lets a choice reset the send and receive flags of a
 * whole branch, and saves only the tables that changed. `carga` folds the query's rows, one per
 * capture trigger, into one FilaArbol per table id. `construye` then sorts these rows and hangs
 * each table under its root and group. Each table node keeps `activo` (current flags) and `stored`
 * (as loaded or last saved): `aplica` changes only `activo`, `cambios` compares the two, and
 * `guarda` writes the difference before copying `activo` into `stored`.
 */
#include "engine/configuracion/ArbolTablas.h"

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

#include "core/Texto.h"
#include "db/fb/Sentencia.h"
#include "schema/captura/DisparadoresCaptura.h"

namespace vx::configuracion {
namespace {

bool esDocumento(const FilaArbol& f) { return f.tipo == "D"; }

NodoArbol grupo(int id, const std::string& nombre, int tipo) {
    NodoArbol g;
    g.id = id;
    g.nombre = nombre;
    g.tipo = tipo;
    return g;
}

// The child of `padre` named `nombre`, made when missing (groups keep the
// order in which their first table comes).
NodoArbol& hijo(NodoArbol& padre, const std::string& nombre, int& siguienteId) {
    // Only group nodes match, so a table whose description equals a group's name is never taken
    // for that group; new groups get the next running id, starting at 1.
    for (auto& h : padre.hijos)
        if (!h.tabla && h.nombre == nombre) return h;
    padre.hijos.push_back(grupo(++siguienteId, nombre, padre.tipo));
    return padre.hijos.back();
}

NodoArbol hoja(const FilaArbol& f, int tipo) {
    NodoArbol n;
    n.id = f.id;
    n.nombre = f.descripcion;
    n.nomTabla = f.tabla;
    n.tabla = true;
    n.tipo = tipo;
    // A table with stored flags keeps them; one whose ENVIA is null takes both flags from whether
    // any of its capture triggers is active.
    n.activo = {f.envia.value_or(f.capturaActiva), f.recibe.value_or(f.capturaActiva)};
    // stored equals activo on load, so a freshly built tree reports no changes.
    n.stored = n.activo;
    return n;
}

void recorreTablas(const NodoArbol& n, const std::function<void(const NodoArbol&)>& f) {
    if (n.tabla) f(n);
    for (const auto& h : n.hijos) recorreTablas(h, f);
}

void recorreTablas(NodoArbol& n, const std::function<void(NodoArbol&)>& f) {
    if (n.tabla) f(n);
    for (auto& h : n.hijos) recorreTablas(h, f);
}

std::optional<bool> bandera(fb::Campo c) {
    // Null means no stored flag; any other value is yes only when it trims to "S".
    if (c.isNull()) return std::nullopt;
    return recorta(c.asString()) == "S";
}

}  // namespace

bool NodoArbol::marcado(int cual) const {
    // For a group, true only when at least one table lies beneath it and every one has the flag,
    // so an empty group is unmarked.
    if (tabla) return activo[cual];
    bool alguna = false, todas = true;
    recorreTablas(*this, [&](const NodoArbol& t) {
        alguna = true;
        todas = todas && t.activo[cual];
    });
    return alguna && todas;
}

ArbolTablas ArbolTablas::construye(std::vector<FilaArbol> filas) {
    // Stable, so tables with equal group, sub-group and order keep the id order that carga hands
    // over.
    std::stable_sort(filas.begin(), filas.end(), [](const FilaArbol& a, const FilaArbol& b) {
        return std::tie(a.grupo, a.grupo2, a.orden) < std::tie(b.grupo, b.grupo2, b.orden);
    });
    ArbolTablas arbol;
    arbol.raices_ = {grupo(kRaizCatalogos, "Catálogos", 1), grupo(kRaizDocumentos, "Documentos", 2)};
    int siguienteId = 0;
    for (const auto& f : filas) {
        const bool documento = esDocumento(f);
        NodoArbol& raiz = arbol.raices_[documento ? 1 : 0];
        NodoArbol* padre = &hijo(raiz, f.grupo, siguienteId);
        // Documents ignore the sub-group and hang straight under their group.
        if (!documento && !f.grupo2.empty()) padre = &hijo(*padre, f.grupo2, siguienteId);
        padre->hijos.push_back(hoja(f, raiz.tipo));
    }
    return arbol;
}

ArbolTablas ArbolTablas::carga(fb::Transaction& t, const std::string& sufijo) {
    fb::Statement q(t, "qArbolReplicacion");
    q.setSQL({"select s.id, s.grupo, trim(t.rdb$relation_name), t.rdb$trigger_inactive,",
              "  s.descripcion, s.tipo, s.grupo2, s.envia" + sufijo + ", s.recibe" + sufijo + ", s.orden",
              "from rdb$triggers t", "  join orb_sync_tablas s on s.nombre=t.rdb$relation_name",
              "where " + esquema::condicionCaptura("t.rdb$trigger_name"), "  and s.grupo is not null",
              "order by s.id"});
    std::map<int, FilaArbol> tablas;
    for (q.exec(); !q.eof(); q.next()) {
        const int id = q.field(0u).asInt();
        // A trigger counts as active when RDB$TRIGGER_INACTIVE is null or 0.
        const bool activo = q.field(3u).isNull() || q.field(3u).asInt() == 0;
        // A table comes once per capture trigger, so only its first row fills the fields and later
        // rows only add to capturaActiva.
        auto [it, nueva] = tablas.try_emplace(id);
        FilaArbol& f = it->second;
        if (nueva) {
            f.id = id;
            f.grupo = recorta(q.field(1u).asString());
            f.tabla = q.field(2u).asString();
            f.descripcion = recorta(q.field(4u).asString());
            f.tipo = recorta(q.field(5u).asString());
            f.grupo2 = recorta(q.field(6u).asString());
            f.envia = bandera(q.field(7u));
            // RECIBE is read only when ENVIA is stored, and a null RECIBE there counts as no; a
            // null ENVIA leaves both unset so that hoja takes them from the triggers.
            f.recibe = f.envia ? bandera(q.field(8u)).value_or(false) : std::optional<bool>{};
            f.orden = q.field(9u).isNull() ? 0 : q.field(9u).asInt();
        }
        f.capturaActiva = f.capturaActiva || activo;
    }
    std::vector<FilaArbol> filas;
    for (auto& [id, f] : tablas) filas.push_back(std::move(f));
    return construye(std::move(filas));
}

void ArbolTablas::aplica(NodoArbol& nodo, Eleccion eleccion) {
    // EnviarYRecibir gives {true, true}, SoloEnviar {true, false}, SoloRecibir {false, true},
    // NiEnviarNiRecibir {false, false}; on a table node only that table changes.
    const bool envia = eleccion == Eleccion::EnviarYRecibir || eleccion == Eleccion::SoloEnviar;
    const bool recibe = eleccion == Eleccion::EnviarYRecibir || eleccion == Eleccion::SoloRecibir;
    recorreTablas(nodo, [&](NodoArbol& t) { t.activo = {envia, recibe}; });
}

std::vector<EstadoTabla> ArbolTablas::cambios() const {
    std::vector<EstadoTabla> r;
    for (const auto& raiz : raices_)
        recorreTablas(raiz, [&](const NodoArbol& t) {
            // Tables come in tree order: catalogues first, then documents, each in group order.
            if (t.activo != t.stored) r.push_back({t.id, t.activo[kEnviar], t.activo[kRecibir]});
        });
    return r;
}

void ArbolTablas::guarda(fb::Database& admin, const std::string& sufijo) {
    // If aplicaEstados throws, stored is left untouched, so the same tables still show as changed.
    aplicaEstados(admin, cambios(), sufijo);
    for (auto& raiz : raices_) recorreTablas(raiz, [](NodoArbol& t) { t.stored = t.activo; });
}

}  // namespace vx::configuracion
