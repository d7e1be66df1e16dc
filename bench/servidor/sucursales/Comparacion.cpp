#include "servidor/sucursales/Comparacion.h"

#include "schema/CatalogoTablas.h"
#include "support/Consultas.h"

namespace vx::bench {
namespace {

using pruebas::filas;

std::string citado(std::string_view nombre) { return "\"" + std::string(nombre) + "\""; }

bool esTabla(fb::Database& db, std::string_view tabla) {
    return filas(db, "select count(*) from rdb$relations where rdb$relation_name = '" + std::string(tabla) +
                         "' and rdb$view_blr is null") == "1";
}

bool tieneNombre(fb::Database& db, std::string_view tabla) {
    return filas(db, "select count(*) from rdb$relation_fields where rdb$relation_name = '" + std::string(tabla) +
                         "' and rdb$field_name = 'NOMBRE'") == "1";
}

// What identifies a table's rows across databases: their names, or how many
// there are when the rows have no name of their own. What the load changes, every value with its references by name.
const char* const kValores[][2] = {
    {"articulos", "select nombre, estatus from articulos order by 1"},
    {"precios", "select a.nombre, l.nombre, p.precio from precios_articulos p"
                " join articulos a on a.articulo_id = p.articulo_id"
                " join precios_empresa l on l.precio_empresa_id = p.precio_empresa_id order by 1, 2"},
    {"clientes", "select nombre, contacto1, estatus from clientes order by 1"},
};

// Tables whose rows are each database's own: the branches' registry
// (head office lists every branch, a branch its own), the warehouses, not
// replicated when each branch keeps its own, and the monthly stock balances,
// worked out from each database's own inventory documents.
bool propiaDeCadaBase(std::string_view tabla) {
    return tabla == "ORB_SYNC_SUCURSALES" || tabla == "ALMACENES" || tabla == "SALDOS_IN";
}

}  // namespace

ComparacionCatalogo::ComparacionCatalogo(fb::Database& oficina) : oficina_(oficina) {
    for (const auto& t : esquema::tablasReplicadas()) {
        if (t.id == 0 || esquema::claseTabla(t.id) != esquema::ClaseTabla::Catalogo ||
            esquema::perteneceADocumento(t.id) || propiaDeCadaBase(t.nombre) || !esTabla(oficina, t.nombre))
            continue;
        consultas_.emplace_back(t.nombre, tieneNombre(oficina, t.nombre)
                                              ? "select nombre from " + citado(t.nombre) + " order by nombre"
                                              : "select count(*) from " + citado(t.nombre));
    }
    for (const auto& [nombre, sql] : kValores) consultas_.emplace_back(std::string("valores de ") + nombre, sql);
    actualiza();
}

void ComparacionCatalogo::actualiza() {
    referencia_.clear();
    for (const auto& c : consultas_) referencia_.push_back(filas(oficina_, c.second));
}

std::vector<std::string> ComparacionCatalogo::diferencias(fb::Database& sucursal, bool todas) const {
    std::vector<std::string> r;
    for (std::size_t i = 0; i < consultas_.size() && (todas || r.empty()); ++i)
        if (filas(sucursal, consultas_[i].second) != referencia_[i]) r.push_back(consultas_[i].first);
    return r;
}

}  // namespace vx::bench
