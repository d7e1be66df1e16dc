/*
 * Answers the server's reconciliation requests by building a document query for a period,
 * narrowing it by warehouse or client, and streaming the rows back as "response" plus one dataset.
 * Each request first validates its two day numbers through periodo, which itself sends the empty
 * answer on failure, so callers just return. Warehouse and client ids are obtained as numbers,
 * from the database or from the parameters, before being spliced into the SQL. All of it runs
 * after the constructor starts a transaction.
 */
#include "worker/FaseConciliacion.h"

#include <cmath>

#include "core/EncdDecd_Vexlor.h"
#include "core/FechaHora.h"
#include "core/Texto.h"
#include "engine/TorbSQL.h"
#include "link/Transport.h"

namespace vx {
namespace {

// Day numbers of the years 100 to 9999.
bool esDia(const std::string& texto, double& dia) {
    // The text is trimmed first, and NaN and infinities are rejected before the range test, whose
    // upper bound is exclusive.
    return leeNumero(recorta(texto), dia) && std::isfinite(dia) && dia >= -657434 && dia < 2958466;
}

std::string fecha(double dia) { return textoFecha(civilDeDiaNumero(dia)); }

// " and n.almacen_id in (...)" for the ids, which came out of the database.
std::string condicionAlmacenes(const std::vector<int>& ids) {
    std::string lista;
    // For ids {3, 7} the list grows "" → "3" → "3,7", giving "  and n.almacen_id in (3,7)";
    // documentos only calls this with a non-empty vector.
    for (int id : ids) lista += (lista.empty() ? "" : ",") + std::to_string(id);
    return "  and n.almacen_id in (" + lista + ")";
}

}  // namespace

FaseConciliacion::FaseConciliacion(TorbSQL& sql, TTransport& transporte) : sql_(sql), tsp_(transporte) {
    sql_.TStart();
}

void FaseConciliacion::inventarios(const std::vector<std::string>& prm) {
    sql_.Log("Enviando la información de CuadraDocs - Inventarios");
    documentos({"select n.docto_in_id, n.naturaleza_concepto, c.nombre, n.folio, n.fecha, n.cancelado, a.nombre,",
                "  count(distinct d.docto_in_det_id), sum(d.costo_total), sum(d.unidades)", "from doctos_in n",
                "  join conceptos_in c on c.concepto_in_id=n.concepto_in_id",
                "  join almacenes a on a.almacen_id=n.almacen_id",
                "  left join doctos_in_det d on d.docto_in_id=n.docto_in_id", "where n.fecha between :f1 and :f2"},
               prm);
}

void FaseConciliacion::puntoDeVenta(const std::vector<std::string>& prm) {
    sql_.Log("Enviando la información de CuadraDocs - Punto de venta");
    documentos({"select n.docto_pv_id, n.tipo_docto, n.folio, n.fecha, n.estatus, a.nombre, c.nombre,",
                "  count(distinct d.docto_pv_det_id) pts, sum(d.precio_total_neto) importe, sum(d.unidades),",
                "(select list(coalesce(f.tipo,'-')) from doctos_pv_cobros b left join formas_cobro f on "
                "f.forma_cobro_id=b.forma_cobro_id where b.docto_pv_id=n.docto_pv_id) fc",
                "from doctos_pv n", "  join almacenes a on a.almacen_id = n.almacen_id",
                "  join clientes c on c.cliente_id = n.cliente_id",
                "  left join doctos_pv_det d on d.docto_pv_id=n.docto_pv_id", "where n.fecha between :f1 and :f2"},
               prm);
}

void FaseConciliacion::documentos(std::vector<std::string> sql, const std::vector<std::string>& prm) {
    // Both document queries take the dates from prm[0] and prm[1]; warehouse names, when used,
    // start at prm[2].
    const auto p = periodo(prm, 0);
    if (!p) return;
    const std::vector<int> ids = almacenes(prm);
    // An empty id list adds no condition, so every warehouse is reconciled; the condition must
    // come before the group by appended next.
    if (!ids.empty()) sql.push_back(condicionAlmacenes(ids));
    // Groups by the first seven selected columns, which are the non-aggregate ones in both the
    // inventory and the point-of-sale query.
    sql.push_back("group by 1,2,3,4,5,6,7");
    responde(std::move(sql), *p);
}

void FaseConciliacion::cxc(const std::vector<std::string>& prm) {
    sql_.Log("Enviando la información de CuadraDocs - CxC");
    // Here the period starts at prm[1], after the client; the size check in periodo guarantees
    // that prm.front() exists below.
    const auto p = periodo(prm, 1);
    if (!p) return;
    std::vector<std::string> sql{
        "select c.cliente_id, s.nombre, c.docto_cc_id, t.nombre, c.folio, c.fecha, c.cancelado, c.fecha_hora_ult_modif,",
        "  importe+impuesto-iva_retenido-isr_retenido importe, ",
        "  (select sum(case when tipo_impte='C' then importe+impuesto-iva_retenido-isr_retenido",
        "     when cancelado<>'S' then -importe-impuesto+iva_retenido+isr_retenido end)",
        "   from importes_doctos_cc", "   where docto_cc_acr_id=c.docto_cc_id) saldo,",
        "  (select first 1 d.rfc_curp", "   from dirs_clientes d", "   where d.cliente_id=c.cliente_id",
        "   order by d.es_dir_ppal desc) rfc", "from doctos_cc c",
        "  join importes_doctos_cc n on n.docto_cc_id=c.docto_cc_id",
        "  join conceptos_cc t on t.concepto_cc_id=c.concepto_cc_id",
        "  join clientes s on s.cliente_id=c.cliente_id", "where c.naturaleza_concepto='C'",
        "  and c.fecha between :f1 and :f2"};
    // An id that came out of the database or was read as a number.
    const long long id = cliente(prm.front());
    // A negative id (all clients) adds no filter; 0, returned when no client has the name, filters
    // every row out.
    if (id >= 0) sql.push_back("  and c.cliente_id=" + std::to_string(id));
    responde(std::move(sql), *p);
}

std::optional<FaseConciliacion::Periodo> FaseConciliacion::periodo(const std::vector<std::string>& prm,
                                                                   std::size_t primero) {
    Periodo p;
    // For primero 1 the vector needs at least three entries, e.g. {"12", "45000", "45030"}.
    if (prm.size() < primero + 2 || !esDia(prm[primero], p.desde) || !esDia(prm[primero + 1], p.hasta)) {
        sql_.Log("  <> El servidor no envió un periodo válido: " + textoComas(prm));
        respuestaVacia(tsp_);
        return std::nullopt;
    }
    sql_.Log(" del <f>" + fecha(p.desde) + " al " + fecha(p.hasta));
    return p;
}

std::vector<int> FaseConciliacion::almacenes(const std::vector<std::string>& prm) {
    std::vector<int> ids;
    auto q = sql_.creaQueryTemporal(false, "qAlmacenes");
    if (!sql_.fUsarAlmacenes) {
        q->setSQL({"select a.almacen_id", "from orb_sync_sucursales s",
                   "  join almacenes a on a.almacen_id=s.almacen_id", "where s.tipo in ('P','L')",
                   "  and s.estatus<>'I'"});
        for (q->exec(); !q->eof(); q->next()) ids.push_back(q->field(0u).asInt());
        return ids;
    }
    q->setSQL({"select almacen_id", "from almacenes ", "where nombre=:n"});
    for (std::size_t i = 2; i < prm.size(); ++i) {
        try {
            q->param("n").setString(decodificaTexto(prm[i]));
        } catch (const ErrorCodificacion&) {
            sql_.Log("  <> Nombre de almacén ilegible del servidor");
            // An unreadable name is skipped while the remaining names are still looked up.
            continue;
        }
        q->exec();
        // A name with no warehouse adds nothing; if none match, the list ends empty and no
        // warehouse filter applies.
        if (!q->eof()) ids.push_back(q->field(0u).asInt());
        // Closed so the same query can be run again with the next name.
        q->close();
    }
    return ids;
}

long long FaseConciliacion::cliente(const std::string& enviado) {
    long long id = 0;
    // A trimmed nonzero integer is taken as sent, with any negative collapsed to -1; zero or
    // non-numeric text falls through to a name lookup. For example, " 42 " gives 42 and "-5" gives
    // -1.
    if (esEntero(recorta(enviado), id) && id != 0) return id < 0 ? -1 : id;
    auto q = sql_.creaQueryTemporal(false, "qCliente");
    q->setSQL("select cliente_id from clientes where nombre=:n");
    q->param("n").setString(enviado);
    q->exec();
    // The name is matched untrimmed, and only the first row read counts.
    return q->eof() ? 0 : q->field(0u).asInt();
}

void FaseConciliacion::respuestaVacia(TTransport& transporte) {
    transporte.enviaStr("response");
    transporte.enviaStr("<FF>");
}

void FaseConciliacion::responde(std::vector<std::string> sql, const Periodo& p) {
    // Read committed, like every answer: what is committed now.
    auto q = sql_.creaQueryTemporal(false, "qCuadraDocs");
    q->setSQL(sql);
    q->param("f1").setDiaNumero(p.desde);
    q->param("f2").setDiaNumero(p.hasta);
    tsp_.enviaStr("response");
    tsp_.OpenQuery(*q, true);
    tsp_.enviaQuery(q.get(), 0, 0, false);
}

}  // namespace vx
