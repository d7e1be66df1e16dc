/*
 * Reads the Firebird catalogue inside the caller's transaction. referenciasArticulo finds where
 * article ids are stored, and llavesConColumna finds the unique keys a moved row could break;
 * PasoFusion's rule is built from both.
 */
#include "engine/fusion/ReferenciasArticulo.h"

#include "db/fb/Sentencia.h"

namespace vx::fusion {

std::vector<ReferenciaArticulo> referenciasArticulo(fb::Transaction& t) {
    fb::Statement q(t, "qReferenciasArticulo");
    // The first half catches columns named ARTICULO_ID in user base tables (relation type 0), and
    // the second catches foreign-key columns whose referenced constraint is on ARTICULOS, whatever
    // their name. The union drops pairs that both halves find.
    q.setSQL({"select f.rdb$relation_name tabla, f.rdb$field_name columna",
              "from rdb$relation_fields f",
              "  join rdb$relations r on r.rdb$relation_name = f.rdb$relation_name",
              "where f.rdb$field_name = 'ARTICULO_ID'",
              "  and r.rdb$view_blr is null",
              "  and coalesce(r.rdb$system_flag, 0) = 0",
              "  and coalesce(r.rdb$relation_type, 0) = 0",
              "union",
              "select a.rdb$relation_name, s.rdb$field_name",
              "from rdb$ref_constraints b",
              "  join rdb$relation_constraints a on a.rdb$constraint_name = b.rdb$constraint_name",
              "  join rdb$relation_constraints c on c.rdb$constraint_name = b.rdb$const_name_uq",
              "  join rdb$index_segments s on s.rdb$index_name = a.rdb$index_name",
              "where a.rdb$constraint_type = 'FOREIGN KEY'",
              "  and c.rdb$relation_name = 'ARTICULOS'",
              "order by 1, 2"});
    std::vector<ReferenciaArticulo> r;
    for (q.exec(); !q.eof(); q.next()) r.push_back({q.field(0u).asString(), q.field(1u).asString()});
    return r;
}

std::vector<std::vector<std::string>> llavesConColumna(fb::Transaction& t, const std::string& tabla,
                                                       const std::string& columna) {
    fb::Statement q(t, "qLlavesConColumna");
    // unique_flag 1 covers both primary-key and unique indexes; inactive indexes enforce nothing
    // and are skipped. Ordering by index and then by position keeps each index's columns together
    // and in key order.
    q.setSQL({"select i.rdb$index_name, s.rdb$field_name",
              "from rdb$indices i",
              "  join rdb$index_segments s on s.rdb$index_name = i.rdb$index_name",
              "where i.rdb$relation_name = :tabla",
              "  and i.rdb$unique_flag = 1",
              "  and coalesce(i.rdb$index_inactive, 0) = 0",
              "  and exists (select 1 from rdb$index_segments x",
              "              where x.rdb$index_name = i.rdb$index_name and x.rdb$field_name = :columna)",
              "order by i.rdb$index_name, s.rdb$field_position"});
    q.param("tabla").setString(tabla);
    q.param("columna").setString(columna);
    std::vector<std::vector<std::string>> llaves;
    std::string indice;
    for (q.exec(); !q.eof(); q.next()) {
        // A new key starts whenever the index name changes: U1 (ARTICULO_ID, ALMACEN_ID) and U2
        // (ARTICULO_ID) give [[ALMACEN_ID], []].
        if (const std::string i = q.field(0u).asString(); llaves.empty() || i != indice) {
            indice = i;
            llaves.emplace_back();
        }
        // The article column is left out because the caller compares it on its own.
        if (const std::string campo = q.field(1u).asString(); campo != columna) llaves.back().push_back(campo);
    }
    return llaves;
}

}  // namespace vx::fusion
