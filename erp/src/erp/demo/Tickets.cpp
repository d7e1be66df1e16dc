/*
 * Writes one point-of-sale ticket as four kinds of rows: a header, one detail row per line, one
 * payment and one VAT row. The constructor prepares one Alta per table. escribe computes the net
 * from list prices and rounds the VAT. It inserts the header first and uses its returned key in
 * every later insert, then writes the lines, the payment and the tax row. Every money value is
 * integer centavos, passed with -2.
 */
#include "erp/demo/Tickets.h"

namespace vx::erp::demo {
namespace {

// VAT percentage used for the computed tax; the tax insert writes the same 16 as a literal.
constexpr std::int64_t kIvaPorCiento = 16;

}  // namespace

Tickets::Tickets(fb::Transaction& t, ResumenDemo& r, std::int64_t moneda, std::int64_t iva)
    : moneda_(moneda),
      iva_(iva),
      encabezado_(t, r, "DOCTOS_PV",
                  "insert into doctos_pv (docto_pv_id, caja_id, cajero_id, tipo_docto, folio, fecha, hora, cliente_id,"
                  " almacen_id, moneda_id, tipo_cambio, importe_neto, total_impuestos, estatus, aplicado,"
                  " usuario_creador, fecha_hora_creacion) values (-1, :caja, :cajero, :t, :f, :d, :h, :cli, :a, :m,"
                  " 1, :neto, :imp, 'N', 'N', 'DEMO', :fh) returning docto_pv_id"),
      partida_(t, r, "DOCTOS_PV_DET",
               "insert into doctos_pv_det (docto_pv_det_id, docto_pv_id, clave_articulo, articulo_id, unidades,"
               " precio_unitario, precio_total_neto, posicion) values (-1, :doc, :clave, :art, :u, :p, :total, :pos)"
               " returning docto_pv_det_id"),
      cobro_(t, r, "DOCTOS_PV_COBROS",
             "insert into doctos_pv_cobros (docto_pv_cobro_id, docto_pv_id, tipo, forma_cobro_id, importe,"
             " tipo_cambio, importe_mn) values (-1, :doc, 'C', :forma, :i, 1, :i)"),
      impuesto_(t, r, "IMPUESTOS_DOCTOS_PV",
                "insert into impuestos_doctos_pv (docto_pv_id, impuesto_id, venta_neta, pctje_impuesto,"
                " importe_impuesto) values (:doc, :iva, :neto, 16, :imp)") {}

std::pair<std::int64_t, std::int64_t> Tickets::escribe(const Ticket& t, const std::vector<std::int64_t>& articulos) {
    std::int64_t neto = 0;
    for (const auto& p : t.partidas) neto += precioCentavos(p.articulo) * p.unidades;
    // Rounds half up to whole centavos: a neto of 12345 gives 197520 + 50 = 197570, and 197570 /
    // 100 = 1975.
    const std::int64_t impuestos = (neto * kIvaPorCiento + 50) / 100;
    encabezado_["caja"].setInt64(t.caja);
    encabezado_["cajero"].setInt64(t.cajero);
    encabezado_["t"].setString(std::string(1, t.tipo));
    encabezado_["f"].setString(t.folio);
    encabezado_["d"].setDiaNumero(t.dia);
    encabezado_["h"].setDiaNumero(t.hora);
    encabezado_["cli"].setInt64(t.cliente);
    encabezado_["a"].setInt64(t.almacen);
    encabezado_["m"].setInt64(moneda_);
    encabezado_["neto"].setInt64(neto, -2);
    encabezado_["imp"].setInt64(impuestos, -2);
    // The creation time stamp is the day number plus the time's fraction of a day.
    encabezado_["fh"].setDiaNumero(t.dia + t.hora);
    // The header must be inserted first, because its returned key is the doc of the lines, the
    // payment and the tax row.
    const auto docto = encabezado_.ejecuta();
    const auto primera = escribePartidas(docto, t, articulos);
    cobro_["doc"].setInt64(docto);
    cobro_["forma"].setInt64(t.formaCobro);
    // A single payment covers the whole total, net plus tax.
    cobro_["i"].setInt64(neto + impuestos, -2);
    cobro_.ejecuta();
    impuesto_["doc"].setInt64(docto);
    impuesto_["iva"].setInt64(iva_);
    impuesto_["neto"].setInt64(neto, -2);
    impuesto_["imp"].setInt64(impuestos, -2);
    impuesto_.ejecuta();
    return {docto, primera};
}

// Inserts the lines with positions 1, 2, ... and returns the key of the first, or 0 when the
// ticket has no lines. articulos must hold an entry for every article number used, because it is
// indexed without checks.
std::int64_t Tickets::escribePartidas(std::int64_t docto, const Ticket& t, const std::vector<std::int64_t>& articulos) {
    std::int64_t primera = 0;
    int posicion = 0;
    for (const auto& p : t.partidas) {
        partida_["doc"].setInt64(docto);
        partida_["clave"].setString(claveArticulo(p.articulo));
        partida_["art"].setInt64(articulos[p.articulo]);
        partida_["u"].setInt64(p.unidades);
        partida_["p"].setInt64(precioCentavos(p.articulo), -2);
        partida_["total"].setInt64(precioCentavos(p.articulo) * p.unidades, -2);
        partida_["pos"].setInt(++posicion);
        const auto id = partida_.ejecuta();
        if (!primera) primera = id;
    }
    return primera;
}

}  // namespace vx::erp::demo
