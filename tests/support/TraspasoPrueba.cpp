/*
 * Builds transfer test data by writing the rows the ERP writes. haceTraspaso writes the transfer,
 * its numbered lines, the serial breakdown and an exit inventory document. recibeTraspaso finds
 * the arrived copy, fills received quantities and writes the entry document. unidadesInventario
 * reads back the linked document's units. Each call runs in one write transaction, committed at
 * its end.
 */
#include "support/TraspasoPrueba.h"

#include "db/fb/Sentencia.h"
#include "support/Consultas.h"

namespace vx::pruebas {
namespace {

// Binds the text parameters, then the numeric ones, and runs the statement. Returns the first
// column of the first row as an integer, or 0 when there is no open cursor, no row or a null. The
// inserts and updates used here yield 0.
std::int64_t uno(fb::Transaction& t, const std::string& sql, const std::map<std::string, std::string>& texto,
                 const std::map<std::string, std::int64_t>& numeros = {}) {
    fb::Statement q(t);
    q.setSQL(sql);
    for (const auto& [n, v] : texto) q.param(n).setString(v);
    for (const auto& [n, v] : numeros) q.param(n).setInt64(v);
    q.exec();
    return q.open() && !q.eof() && !q.field(0u).isNull() ? q.field(0u).asInt64() : 0;
}

// The ERP's inventory document of the transfer: its lines' quantities
// (sent or received) of concept `abreviado`, applied.
void documentoInventario(fb::Transaction& t, std::int64_t traspaso, const std::string& abreviado,
                         const std::string& columna) {
    // The id is drawn from id_doctos up front, so the header, its lines and the transfer's link
    // all use the same key.
    const auto docto = uno(t, "select gen_id(id_doctos, 1) from rdb$database", {});
    uno(t,
        "insert into doctos_in (docto_in_id, almacen_id, concepto_in_id, folio, naturaleza_concepto, fecha,"
        " cancelado, aplicado, sistema_origen, usuario_creador, fecha_hora_creacion)"
        " select :d, (select first 1 almacen_id from almacenes where es_predet = 'S'), c.concepto_in_id, t.folio,"
        " c.naturaleza, t.fecha, 'N', 'N', 'IN', 'PRUEBA', current_timestamp"
        " from orb_traspasos t, conceptos_in c where t.orb_trasp_id = :t and c.nombre_abrev = :c",
        {{"c", abreviado}}, {{"d", docto}, {"t", traspaso}});
    // One line per transfer line whose `columna` (cantidad or recibido, spliced into the SQL) is
    // above zero, so a line received as 0 leaves no movement. The cost total is units times cost:
    // 4 at 25.00 gives 100.00.
    uno(t,
        "insert into doctos_in_det (docto_in_det_id, docto_in_id, almacen_id, concepto_in_id, clave_articulo,"
        " articulo_id, tipo_movto, unidades, costo_unitario, costo_total, metodo_costeo, cancelado, aplicado, rol,"
        " fecha) select -1, i.docto_in_id, i.almacen_id, i.concepto_in_id, d.clave_articulo, d.articulo_id,"
        " i.naturaleza_concepto, d." + columna + ", d.costo, d." + columna + " * d.costo, 'P', 'N', 'N', 'N', i.fecha"
        " from orb_traspasos_det d, doctos_in i where d.orb_trasp_id = :t and i.docto_in_id = :d and d." +
            columna + " > 0",
        {}, {{"d", docto}, {"t", traspaso}});
    // The document is written unapplied and switched to 'S' only after all its lines exist.
    uno(t, "update doctos_in set aplicado = 'S' where docto_in_id = :d", {}, {{"d", docto}});
    uno(t, "update orb_traspasos set docto_in_id = :d where orb_trasp_id = :t", {}, {{"d", docto}, {"t", traspaso}});
}

}  // namespace

std::int64_t haceTraspaso(fb::Database& db, const TraspasoPrueba& tr) {
    fb::Transaction t(db, kEscritura);
    const auto id = uno(t,
                        "insert into orb_traspasos (origen, destino, folio, folio_recepcion, tipo, estatus, fecha,"
                        " observaciones, f_alta, u_alta) values (:o, :d, :f, '000000000', 'S', 'P', '2024-03-01',"
                        " 'Traspaso de pruebas', '2024-03-01 09:00:00', 'PRUEBA') returning orb_trasp_id",
                        {{"f", tr.folio}}, {{"o", tr.origen}, {"d", tr.destino}});
    // Line numbers run 1, 2, 3 in the map's name order, and each number ties a line to its serial
    // breakdown.
    std::int64_t partida = 0;
    for (const auto& [articulo, unidades] : tr.lineas) {
        ++partida;
        uno(t,
            "insert into orb_traspasos_det (orb_trasp_id, partida, articulo_id, cantidad, costo, clave_articulo)"
            " select :t, :p, articulo_id, :u, costo_ultima_compra, 'C' || articulo_id from articulos where nombre = :n",
            {{"n", articulo}}, {{"t", id}, {"p", partida}, {"u", unidades}});
        // Writes a row only for an article with a discrete unit keyed kSerieTraspaso. For every
        // other article the select finds nothing.
        uno(t,
            "insert into orb_trasp_discretos (desglose_trasp_id, orb_trasp_id, partida, art_discreto_id, unidades,"
            " confirmados, clave, tipo) select gen_id(id_doctos, 1), :t, :p, x.art_discreto_id, :u, 0, x.clave, x.tipo"
            " from articulos_discretos x join articulos a on a.articulo_id = x.articulo_id"
            " where a.nombre = :n and x.clave = :s",
            {{"n", articulo}, {"s", kSerieTraspaso}}, {{"t", id}, {"p", partida}, {"u", unidades}});
    }
    documentoInventario(t, id, "STR", "cantidad");
    t.commit();
    return id;
}

void recibeTraspaso(fb::Database& db, int origen, const std::string& folio,
                    const std::map<std::string, int>& faltantes) {
    fb::Transaction t(db, kEscritura);
    // Finds the transfer as it exists at this database: same origin and folio, kind 'E'.
    const auto id = uno(t, "select orb_trasp_id from orb_traspasos where origen = :o and folio = :f and tipo = 'E'",
                        {{"f", folio}}, {{"o", origen}});
    if (id == 0) throw std::runtime_error("El traspaso no llegó a la sucursal: " + folio);
    // Everything is first taken as received in full. The per-article updates recompute from
    // cantidad, so they must come after this one: 4 hammers with 1 missing leave recibido 3.
    uno(t, "update orb_traspasos_det set recibido = cantidad where orb_trasp_id = :t", {}, {{"t", id}});
    for (const auto& [articulo, menos] : faltantes)
        uno(t,
            "update orb_traspasos_det set recibido = cantidad - :m where orb_trasp_id = :t and articulo_id ="
            " (select articulo_id from articulos where nombre = :n)",
            {{"n", articulo}}, {{"t", id}, {"m", menos}});
    uno(t, "update orb_trasp_discretos set confirmados = unidades where orb_trasp_id = :t", {}, {{"t", id}});
    // The reception folio replaces the first character with 'R': T00000001 becomes R00000001.
    uno(t,
        "update orb_traspasos set estatus = 'F', folio_recepcion = 'R' || substring(folio from 2),"
        " f_entrada = '2024-03-02' where orb_trasp_id = :t",
        {}, {{"t", id}});
    documentoInventario(t, id, "ETR", "recibido");
    t.commit();
}

std::string unidadesInventario(fb::Database& db, int origen, const std::string& folio) {
    fb::Transaction t(db, kEscritura);
    fb::Statement q(t);
    // Sums the units per nature of the linked, uncancelled inventory document as nature:units.
    // Only the first group is read, and the result is empty when there is no such document.
    q.setSQL(
        "select i.naturaleza_concepto || ':' || cast(sum(d.unidades) as integer) from orb_traspasos x"
        " join doctos_in i on i.docto_in_id = x.docto_in_id join doctos_in_det d on d.docto_in_id = i.docto_in_id"
        " where x.origen = :o and x.folio = :f and i.cancelado = 'N' group by i.naturaleza_concepto");
    q.param("o").setInt(origen);
    q.param("f").setString(folio);
    q.exec();
    std::string r = q.eof() ? std::string() : q.field(0u).asString();
    q.close();
    t.commit();
    return r;
}

}  // namespace vx::pruebas
