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

// What identifies the table's rows across databases: their names, or how
// many there are when the rows have no name of their own.
std::string contenido(fb::Database& db, std::string_view tabla) {
    return tieneNombre(db, tabla) ? filas(db, "select nombre from " + citado(tabla) + " order by nombre")
                                  : filas(db, "select count(*) from " + citado(tabla));
}

// What the load changes, every value with its references by name.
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

std::vector<std::string> diferencias(fb::Database& oficina, fb::Database& sucursal) {
    std::vector<std::string> r;
    for (const auto& t : esquema::tablasReplicadas()) {
        if (t.id == 0 || esquema::claseTabla(t.id) != esquema::ClaseTabla::Catalogo ||
            esquema::perteneceADocumento(t.id) || propiaDeCadaBase(t.nombre) || !esTabla(oficina, t.nombre) ||
            !esTabla(sucursal, t.nombre))
            continue;
        if (contenido(oficina, t.nombre) != contenido(sucursal, t.nombre)) r.emplace_back(t.nombre);
    }
    for (const auto& [nombre, sql] : kValores)
        if (filas(oficina, sql) != filas(sucursal, sql)) r.emplace_back(std::string("valores de ") + nombre);
    return r;
}

}  // namespace vx::bench
