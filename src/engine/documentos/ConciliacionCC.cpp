/*
 * Serves the receivables reconciliation. cuadraCxC inserts into orb_sync_id, under table 1015 with
 * change 'U', every live 'R' import row that pays each charge id it is sent. saldosCC copies the
 * balance query row by row into an in-memory table. The ids arrive as text, so each is trimmed and
 * checked before it becomes a query parameter.
 */
#include "engine/documentos/ConciliacionCC.h"

#include <cstdint>
#include <limits>

#include "core/Texto.h"
#include "db/Util.h"
#include "engine/TorbSQL.h"
#include "link/TablaMemoria.h"

namespace vx {
namespace {

// Accepts only a trimmed whole number from 1 to the 32-bit maximum, so the later cast to int
// cannot overflow; "0", "-3" or "12a" fail.
bool esId(const std::string& texto, long long& id) {
    return esEntero(recorta(texto), id) && id > 0 && id <= std::numeric_limits<std::int32_t>::max();
}

// A charge's balance: its charge rows less the live credits that pay it.
// A credit's: its own live rows when they pay nothing or a cancelled document.
const std::vector<std::string> kSaldos = {
    "select c.docto_cc_id, n.nombre || '_' || c.folio, coalesce((select sum(case when i.tipo_impte='C'",
    "    then i.importe + i.impuesto - i.iva_retenido - i.isr_retenido",
    "    else -(i.importe + i.impuesto - i.iva_retenido - i.isr_retenido) end)",
    "  from importes_doctos_cc i", "  where i.docto_cc_acr_id=c.docto_cc_id and i.cancelado='N'), 0), 'C', c.cancelado",
    "from doctos_cc c", "  join conceptos_cc n on n.concepto_cc_id=c.concepto_cc_id",
    "where c.naturaleza_concepto='C'", "union all",
    "select c.docto_cc_id, n.nombre || '_' || c.folio, sum(i.importe + i.impuesto - i.iva_retenido - i.isr_retenido),",
    "  'P', c.cancelado", "from doctos_cc c", "  join conceptos_cc n on n.concepto_cc_id=c.concepto_cc_id",
    "  join importes_doctos_cc i on i.docto_cc_id=c.docto_cc_id and i.cancelado='N'",
    "  left join doctos_cc a on a.docto_cc_id=i.docto_cc_acr_id", "where c.naturaleza_concepto='R'",
    "  and (a.docto_cc_id is null or a.cancelado='S')", "group by 1,2,4,5", "order by 4,1"};

}  // namespace

void cuadraCxC(TorbSQL& m, const std::vector<std::string>& ids) {
    // The statement is prepared once and rebound to a new :id for each charge; it copies rows
    // inside the database, so it returns nothing.
    auto q = m.creaQueryTemporal(false, "qCuadraCxC");
    q->setSQL({"insert into orb_sync_id", "(tabla_id,id,d_tipo)", "select 1015,docto_cc_id,'U'",
               "from importes_doctos_cc", "where docto_cc_acr_id=:id", "  and tipo_impte='R'", "  and cancelado='N'"});
    try {
        // All inserts share one transaction, so a failure on any id also discards the rows already
        // queued for earlier ids.
        m.TStart();
        for (const std::string& texto : ids) {
            long long id = 0;
            if (!esId(texto, id)) {
                // Only the first 40 characters of a rejected id are logged.
                m.Log("  <> Id de cargo inválido del servidor: " + recorta(texto).substr(0, 40));
                continue;
            }
            // The cast stays in range because esId capped the value at the 32-bit maximum.
            q->param("id").setInt(static_cast<int>(id));
            q->exec();
        }
        m.TCommit();
    } catch (const std::exception& e) {
        // The error is logged instead of propagated, so the caller gets no sign of the failure
        // beyond the log.
        m.TRollback();
        m.Log("Cxc(P): " + TraduceError(e.what()));
    }
}

std::unique_ptr<TablaMemoria> saldosCC(TorbSQL& m) {
    m.Log("Generando saldos de CxC...");
    auto t = std::make_unique<TablaMemoria>("SALDOS_CC");
    t->agregaCampo("ID", tipo::kEntero);
    t->agregaCampo("FOLIO", tipo::kTexto, 60);
    t->agregaCampo("SALDO", tipo::kMoneda);
    t->agregaCampo("TIPO", tipo::kTexto, 1);
    t->agregaCampo("CANCELADO", tipo::kTexto, 1);
    t->abre();
    auto q = m.creaQueryTemporal(false, "qSaldosCC");
    q->setSQL(kSaldos);
    // Rows come in the query's order: charges ('C') before credits ('P'), each group sorted by id.
    for (q->exec(); !q->eof(); q->next()) {
        t->agrega();
        t->campo(0u).setInt64(q->field(0u).asInt64());
        t->campo(1u).setTexto(recorta(q->field(1u).asString()));
        // A null sum becomes 0. Example: a charge with a 'C' row of 100 plus 16 tax gets +116, and
        // a live 'R' row of 116 paying it subtracts 116, so its balance is 0.
        t->campo(2u).setDouble(q->field(2u).isNull() ? 0 : q->field(2u).asDouble());
        t->campo(3u).setTexto(recorta(q->field(3u).asString()));
        t->campo(4u).setTexto(recorta(q->field(4u).asString()));
        t->graba();
    }
    q->close();
    m.Log("  " + std::to_string(t->numFilas()) + " registros");
    m.Log("");
    return t;
}

}  // namespace vx
