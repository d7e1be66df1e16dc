/*
 * Writes one receivables document, its import row and that row's tax line in a single transaction,
 * then marks the document applied. Every id it needs is looked up by name through valor, which
 * also reads the generated id back from each insert's returning clause.
 */
#include "support/DocumentoCCPrueba.h"

#include "db/fb/Sentencia.h"
#include "support/Consultas.h"

namespace vx::pruebas {
namespace {

// Binds every text parameter and then every number, runs the statement and returns its first
// column; no row or a null gives 0, so a missing concept or client is spliced in as id 0.
std::int64_t valor(fb::Transaction& t, const std::string& sql, const std::vector<std::pair<std::string, std::string>>& texto,
                   const std::vector<std::pair<std::string, double>>& numeros = {}) {
    fb::Statement q(t);
    q.setSQL(sql);
    for (const auto& [n, v] : texto) q.param(n).setString(v);
    for (const auto& [n, v] : numeros) q.param(n).setDouble(v);
    q.exec();
    return q.eof() || q.field(0u).isNull() ? 0 : q.field(0u).asInt64();
}

}  // namespace

std::int64_t haceDocumentoCC(fb::Database& db, const DocumentoCCPrueba& d) {
    fb::Transaction t(db, kEscritura);
    const std::string concepto =
        std::to_string(valor(t, "select concepto_cc_id from conceptos_cc where nombre = :c", {{"c", d.concepto}}));
    const std::string cliente =
        std::to_string(valor(t, "select cliente_id from clientes where nombre = :l", {{"l", d.cliente}}));
    const std::int64_t id = valor(
        t,
        "insert into doctos_cc (docto_cc_id, concepto_cc_id, folio, naturaleza_concepto, fecha, cliente_id, cancelado,"
        " aplicado, estatus, sistema_origen, fecha_hora_creacion) values (-1, " + concepto + ", :f,"
        " (select naturaleza from conceptos_cc where concepto_cc_id = " + concepto + "), current_date, " + cliente +
            ", 'N', 'N', 'N', 'CC', current_timestamp) returning docto_cc_id",
        {{"f", d.folio}});
    // A non-empty charge folio makes the document a credit that pays that charge.
    const bool credito = !d.cargoFolio.empty();
    // A credit that pays no charge (an advance) points at nothing.
    const bool suelto = !credito && valor(t, "select 1 from conceptos_cc where nombre = :c and naturaleza = 'R'",
                                          {{"c", d.concepto}}) == 1;
    // The import row's target: the paid charge for a credit, null for an advance, and the document
    // itself for a charge.
    const std::string acreditado =
        credito ? std::to_string(valor(t, "select d.docto_cc_id from doctos_cc d join conceptos_cc c on"
                                          " c.concepto_cc_id = d.concepto_cc_id where c.nombre = :c and d.folio = :f",
                                       {{"c", d.cargoConcepto}, {"f", d.cargoFolio}}))
        : suelto ? std::string("null")
                 : std::to_string(id);
    // Type 'R' for credits and advances and 'C' for charges; the row is written applied while the
    // header stays unapplied until the final update.
    const std::int64_t importe = valor(
        t,
        "insert into importes_doctos_cc (impte_docto_cc_id, docto_cc_id, fecha, cancelado, aplicado, estatus,"
        " tipo_impte, docto_cc_acr_id, importe, impuesto, iva_retenido, isr_retenido, dscto_ppag, pctje_comis_cob)"
        " values (-1, " + std::to_string(id) + ", current_date, 'N', 'S', 'N', '" + (credito || suelto ? "R" : "C") + "', " +
            acreditado + ", :i, :t, 0, 0, 0, 0) returning impte_docto_cc_id",
        {}, {{"i", d.importe}, {"t", d.impuesto}});
    // Takes the first tax by name; the percentage is fixed at 16 whatever that tax is.
    const std::string impuesto = std::to_string(valor(t, "select first 1 impuesto_id from impuestos order by nombre", {}));
    valor(t,
          "insert into importes_doctos_cc_imptos (impte_docto_cc_impto_id, impte_docto_cc_id, impuesto_id, importe,"
          " pctje_impuesto, impuesto) values (-1, " + std::to_string(importe) + ", " + impuesto +
              ", :i, 16, :t) returning impte_docto_cc_impto_id",
          {}, {{"i", d.importe}, {"t", d.impuesto}});
    // Flagged applied only after its import and tax rows exist; the returning clause gives the
    // statement a row for valor to read.
    valor(t, "update doctos_cc set aplicado = 'S' where docto_cc_id = " + std::to_string(id) + " returning docto_cc_id", {});
    t.commit();
    return id;
}

}  // namespace vx::pruebas
