/*
 * Writes one inventory document as a header marked unapplied, then its lines, then an update that
 * marks it applied. The three statements are prepared once in the constructor and reused for every
 * document. The header and line rows are counted in the demo summary through Alta.
 */
#include "erp/demo/DocumentosIn.h"

namespace vx::erp::demo {

// Only the header returns its key, which each line uses as docto_in_id. The line insert has no
// RETURNING, so its ejecuta result is not used.
DocumentosIn::DocumentosIn(fb::Transaction& t, ResumenDemo& r)
    : encabezado_(t, r, "DOCTOS_IN",
                  "insert into doctos_in (docto_in_id, almacen_id, concepto_in_id, folio, naturaleza_concepto, fecha,"
                  " descripcion, cancelado, aplicado, sistema_origen, usuario_creador, fecha_hora_creacion)"
                  " values (-1, :a, :c, :f, :n, :d, 'Datos de demostración', 'N', 'N', 'IN', 'DEMO', :fh)"
                  " returning docto_in_id"),
      partida_(t, r, "DOCTOS_IN_DET",
               "insert into doctos_in_det (docto_in_det_id, docto_in_id, almacen_id, concepto_in_id, clave_articulo,"
               " articulo_id, tipo_movto, unidades, costo_unitario, costo_total, fecha)"
               " values (-1, :doc, :a, :c, :clave, :art, :n, :u, :cu, :ct, :d)"),
      aplica_(t) {
    aplica_.setSQL("update doctos_in set aplicado = 'S' where docto_in_id = :id");
}

void DocumentosIn::escribe(std::int64_t concepto, std::int64_t almacen, const std::string& folio, char naturaleza,
                           double dia, double hora, const std::vector<Partida>& partidas,
                           const std::vector<std::int64_t>& articulos) {
    encabezado_["a"].setInt64(almacen);
    encabezado_["c"].setInt64(concepto);
    encabezado_["f"].setString(folio);
    encabezado_["n"].setString(std::string(1, naturaleza));
    encabezado_["d"].setDiaNumero(dia);
    // The creation timestamp is the day number plus a fraction of a day; hora 0.5 is noon of that
    // day.
    encabezado_["fh"].setDiaNumero(dia + hora);
    const auto docto = encabezado_.ejecuta();
    for (const auto& p : partidas) {
        partida_["doc"].setInt64(docto);
        partida_["a"].setInt64(almacen);
        partida_["c"].setInt64(concepto);
        partida_["clave"].setString(claveArticulo(p.articulo));
        // articulos is indexed by article number, so it must hold a key for every article a line
        // names.
        partida_["art"].setInt64(articulos[p.articulo]);
        partida_["n"].setString(std::string(1, naturaleza));
        partida_["u"].setInt64(p.unidades);
        // Amounts are in cents with scale -2. For example, a cost of 1250 cents is 12.50, and
        // three units give 3750, which is 37.50.
        partida_["cu"].setInt64(costoCentavos(p.articulo), -2);
        partida_["ct"].setInt64(costoCentavos(p.articulo) * p.unidades, -2);
        partida_["d"].setDiaNumero(dia);
        partida_.ejecuta();
    }
    // The document is marked applied only after all its lines exist.
    aplica_.param("id").setInt64(docto);
    aplica_.exec();
}

}  // namespace vx::erp::demo
