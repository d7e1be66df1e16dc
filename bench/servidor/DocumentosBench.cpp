// Whole documents end to end, one case per family: point-of-sale tickets of
// five lines ("pv"), sales invoices of ten lines ("ve"), purchases of ten
// lines ("cm"), inventory documents of ten lines ("inventarios") and
// receivables charges and their payments ("cc") made at a branch reach head
// office
// through the server program (its own process) over loopback, each detail
// asked with "DOCDET2", applied by the ERP's procedures and committed on its
// own; against the raw pipeline of the same rows: the master and detail rows
// read at the branch and inserted at a copy of head office with the ids
// known, plus the same apply, one transaction per document. Each case has a
// hub and a server program of its own. Figures per case: documents per
// second, the ratio, and the peak memory of client and server.
//
//   bench_documentos [documents per case] [pv|ve|cm|inventarios|cc]   (every case by default)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Medicion.h"
#include "servidor/ServidorAparte.h"
#include "support/CompraPrueba.h"
#include "support/Consultas.h"
#include "support/DocumentoCCPrueba.h"
#include "support/InventarioPrueba.h"
#include "support/TicketPrueba.h"

using namespace vx;
using namespace vx::pruebas;
using namespace std::chrono_literals;

namespace {

constexpr const char* kSerie = "B";

std::string folio(int i) {
    char f[16];
    std::snprintf(f, sizeof f, "%s%08d", kSerie, i + 1);
    return f;
}

TicketPrueba ticketDeCinco(int i) {
    TicketPrueba t;
    t.folio = folio(i);
    t.folioFiscal = 0;
    t.lineas.clear();
    for (int l = 0; l < 5; ++l)
        t.lineas.push_back({"Bench artículo " + std::to_string(l), 1 + (i + l) % 4, 1000 + 250 * l, ""});
    return t;
}

using Ids = std::map<std::string, std::int64_t>;

// The benchmark's documents at `db`: those of `tabla` (one of the fixed
// master tables) whose folio starts with `serie`.
int cuentaSerie(fb::Database& db, const std::string& tabla, const std::string& serie) {
    return std::stoi(filas(db, "select count(*) from " + tabla + " where folio starting with '" + serie + "'"));
}

// The copy's ids by name, from (name, id) queries: references resolved
// before the clock starts.
Ids idsPorNombre(fb::Database& db, const std::vector<const char*>& consultas) {
    Ids ids;
    fb::Transaction t(db, kEscritura);
    for (const char* sql : consultas) {
        fb::Statement q(t);
        q.setSQL(sql);
        for (q.exec(); !q.eof(); q.next()) ids[q.field(0u).asString()] = q.field(1u).asInt64();
    }
    t.commit();
    return ids;
}

// What sets one family apart: its master table, its master rows at the
// branch (folio starting with :serie, the document's id first), the series,
// the statement that applies a document at the copy (its id as :id), the
// (name, id) queries of the references it resolves, and `escribe`, which
// writes the document of a master row at the copy, unapplied, and returns
// its id there.
struct FamiliaCruda {
    const char* tabla;
    const char* maestros;
    const char* serie;
    const char* aplica;
    std::vector<const char*> ids;
    std::int64_t (*escribe)(const Ids& ids, fb::Transaction& lectura, fb::Transaction& t, fb::Statement& m);
};

// The raw pipeline, the same walk for every family: each benchmark
// document's master row at the branch, each document written with every
// reference already resolved to the copy's ids and applied, in a transaction
// of its own.
class CanalCrudo {
public:
    CanalCrudo(fb::Database& origen, fb::Database& destino, const FamiliaCruda& familia)
        : origen_(origen), destino_(destino), familia_(familia), ids_(idsPorNombre(destino, familia.ids)) {}

    // Moves every benchmark document; returns how many.
    int mueve() {
        fb::Transaction lectura(origen_, {"read", "read_committed", "rec_version"});
        fb::Statement maestros(lectura);
        maestros.setSQL(familia_.maestros);
        maestros.param("serie").setString(familia_.serie);
        int n = 0;
        for (maestros.exec(); !maestros.eof(); maestros.next(), ++n) {
            fb::Transaction t(destino_, kEscritura);
            fb::Statement aplica(t);
            aplica.setSQL(familia_.aplica);
            aplica.param("id").setInt64(familia_.escribe(ids_, lectura, t, maestros));
            aplica.exec();
            t.commit();
        }
        lectura.commit();
        return n;
    }

private:
    fb::Database& origen_;
    fb::Database& destino_;
    const FamiliaCruda& familia_;
    const Ids ids_;
};

// The lines of a document, and their taxes when `conImpuestos`, from the
// branch to the copy, for the module `m` ("pv", "ve" or "cm": the tables
// doctos_<m>_det and impuestos_doctos_<m>_det), references by the copy's ids.
void copiaLineas(const std::string& m, bool conImpuestos, const Ids& ids, fb::Transaction& lectura,
                 fb::Transaction& t, std::int64_t origen, std::int64_t docto) {
    const std::string impuestoDeLinea = conImpuestos ? "(select x.importe_impuesto from impuestos_doctos_" + m +
                                                           "_det x where x.docto_" + m + "_det_id = d.docto_" + m +
                                                           "_det_id)"
                                                     : "null";
    fb::Statement q(lectura);
    q.setSQL("select a.nombre, d.clave_articulo, d.unidades, d.precio_unitario, d.precio_total_neto, d.posicion, " +
             impuestoDeLinea + " from doctos_" + m + "_det d join articulos a on a.articulo_id = d.articulo_id"
             " where d.docto_" + m + "_id = :id");
    q.param("id").setInt64(origen);
    fb::Statement linea(t), impuesto(t);
    linea.setSQL("insert into doctos_" + m + "_det (docto_" + m + "_det_id, docto_" + m + "_id, clave_articulo, articulo_id,"
                 " unidades, precio_unitario, precio_total_neto, posicion) values (-1, :doc, :clave, :art, :u, :p, :total,"
                 " :pos) returning docto_" + m + "_det_id");
    if (conImpuestos)
        impuesto.setSQL("insert into impuestos_doctos_" + m + "_det (docto_" + m + "_det_id, impuesto_id, docto_" + m +
                        "_id, pctje_impuesto, importe_impuesto) values (:det, :iva, :doc, 16, :imp)");
    for (q.exec(); !q.eof(); q.next()) {
        linea.param("doc").setInt64(docto);
        linea.param("clave").setString(q.field(1u).asString());
        linea.param("art").setInt64(ids.at(q.field(0u).asString()));
        linea.param("u").setString(q.field(2u).asString());
        linea.param("p").setString(q.field(3u).asString());
        linea.param("total").setString(q.field(4u).asString());
        linea.param("pos").setInt64(q.field(5u).asInt64());
        linea.exec();
        if (!conImpuestos) continue;
        impuesto.param("det").setInt64(linea.field(0u).asInt64());
        impuesto.param("iva").setInt64(ids.at("IVA 16%"));
        impuesto.param("doc").setInt64(docto);
        impuesto.param("imp").setString(q.field(6u).asString());
        impuesto.exec();
    }
}

// The payments of a ticket with their references, and its tax.
void copiaCobros(const Ids& ids, fb::Transaction& lectura, fb::Transaction& t, std::int64_t origen,
                 std::int64_t docto) {
    fb::Statement q(lectura);
    q.setSQL("select f.nombre, c.importe, (select first 1 r.referencia from doctos_pv_cobros_refer r"
             " where r.docto_pv_cobro_id = c.docto_pv_cobro_id) from doctos_pv_cobros c"
             " join formas_cobro f on f.forma_cobro_id = c.forma_cobro_id where c.docto_pv_id = :id");
    q.param("id").setInt64(origen);
    fb::Statement cobro(t), referencia(t), impuesto(t);
    cobro.setSQL("insert into doctos_pv_cobros (docto_pv_cobro_id, docto_pv_id, tipo, forma_cobro_id, importe,"
                 " tipo_cambio, importe_mn) values (-1, :doc, 'C', :forma, :i, 1, :i) returning docto_pv_cobro_id");
    referencia.setSQL("insert into doctos_pv_cobros_refer (docto_pv_cobro_id, forma_cobro_refer_id, referencia)"
                      " select :c, forma_cobro_refer_id, :ref from formas_cobro_refer where forma_cobro_id = :forma");
    for (q.exec(); !q.eof(); q.next()) {
        const auto forma = ids.at(q.field(0u).asString());
        cobro.param("doc").setInt64(docto);
        cobro.param("forma").setInt64(forma);
        cobro.param("i").setString(q.field(1u).asString());
        cobro.exec();
        if (q.field(2u).isNull()) continue;
        referencia.param("c").setInt64(cobro.field(0u).asInt64());
        referencia.param("ref").setString(q.field(2u).asString());
        referencia.param("forma").setInt64(forma);
        referencia.exec();
    }
    impuesto.setSQL("insert into impuestos_doctos_pv (docto_pv_id, impuesto_id, venta_neta, pctje_impuesto,"
                    " importe_impuesto) values (:doc, :iva, :neto, 16, :imp)");
    fb::Statement total(lectura);
    total.setSQL("select venta_neta, importe_impuesto from impuestos_doctos_pv where docto_pv_id = :id");
    total.param("id").setInt64(origen);
    total.exec();
    impuesto.param("doc").setInt64(docto);
    impuesto.param("iva").setInt64(ids.at("IVA 16%"));
    impuesto.param("neto").setString(total.field(0u).asString());
    impuesto.param("imp").setString(total.field(1u).asString());
    impuesto.exec();
}

// A ticket at the copy: master, lines with their taxes, payments with their
// references and the document's tax; aplica_vta_pv applies it.
std::int64_t escribeTicket(const Ids& ids, fb::Transaction& lectura, fb::Transaction& t, fb::Statement& m) {
    const auto origen = m.field(0u).asInt64();
    fb::Statement alta(t);
    alta.setSQL(
        "insert into doctos_pv (docto_pv_id, caja_id, cajero_id, tipo_docto, folio, fecha, hora, cliente_id,"
        " almacen_id, moneda_id, tipo_cambio, importe_neto, total_impuestos, estatus, aplicado, fecha_hora_creacion)"
        " select -1, c.caja_id, j.cajero_id, :t, :f, :d, :h, l.cliente_id, c.almacen_id, m.moneda_id, 1, :neto, :imp,"
        " 'N', 'N', :fh from cajas c, cajeros j, clientes l, monedas m where c.nombre = :caja and j.usuario = :cajero"
        " and l.nombre = 'CLIENTE DE MOSTRADOR PRUEBA' and m.es_moneda_local = 'S' returning docto_pv_id");
    alta.param("t").setString(m.field(1u).asString());
    alta.param("f").setString(m.field(2u).asString());
    alta.param("d").setDiaNumero(m.field(3u).asDouble());
    alta.param("h").setDiaNumero(m.field(4u).asDouble());
    alta.param("neto").setString(m.field(5u).asString());
    alta.param("imp").setString(m.field(6u).asString());
    alta.param("fh").setDiaNumero(m.field(7u).asDouble());
    alta.param("caja").setString(kCajaTicket);
    alta.param("cajero").setString(kCajeroTicket);
    alta.exec();
    const auto docto = alta.field(0u).asInt64();
    copiaLineas("pv", true, ids, lectura, t, origen, docto);
    copiaCobros(ids, lectura, t, origen, docto);
    return docto;
}

const FamiliaCruda kTickets = {
    "doctos_pv",
    "select docto_pv_id, tipo_docto, folio, fecha, hora, importe_neto, total_impuestos, fecha_hora_creacion"
    " from doctos_pv where folio starting with :serie order by folio",
    kSerie, "execute procedure aplica_vta_pv :id, 'S', 'P', 'S', 0",
    {"select nombre, articulo_id from articulos", "select nombre, forma_cobro_id from formas_cobro",
     "select nombre, impuesto_id from impuestos"},
    escribeTicket};

// ---- sales invoices --------------------------------------------------------------------------

constexpr const char* kSerieVentas = "V";

DocumentoVentaPrueba facturaDeDiez(int i) {
    DocumentoVentaPrueba f;
    char folio[16];
    std::snprintf(folio, sizeof folio, "%s%08d", kSerieVentas, i + 1);
    f.folio = folio;
    f.lineas.clear();
    for (int l = 0; l < 10; ++l)
        f.lineas.push_back({"Bench artículo " + std::to_string(l), 1 + (i + l) % 4, 1000 + 250 * l, ""});
    return f;
}

// The tax and due date of an invoice.
void copiaTotales(const Ids& ids, fb::Transaction& lectura, fb::Transaction& t, std::int64_t origen,
                  std::int64_t docto) {
    fb::Statement total(lectura);
    total.setSQL("select i.venta_neta, i.importe_impuesto, v.fecha_vencimiento from impuestos_doctos_ve i"
                 " left join vencimientos_cargos_ve v on v.docto_ve_id = i.docto_ve_id where i.docto_ve_id = :id");
    total.param("id").setInt64(origen);
    total.exec();
    fb::Statement impuesto(t), vence(t);
    impuesto.setSQL("insert into impuestos_doctos_ve (docto_ve_id, impuesto_id, venta_neta, pctje_impuesto,"
                    " importe_impuesto) values (:doc, :iva, :neto, 16, :imp)");
    impuesto.param("doc").setInt64(docto);
    impuesto.param("iva").setInt64(ids.at("IVA 16%"));
    impuesto.param("neto").setString(total.field(0u).asString());
    impuesto.param("imp").setString(total.field(1u).asString());
    impuesto.exec();
    vence.setSQL("insert into vencimientos_cargos_ve (docto_ve_id, fecha_vencimiento, pctje_ven) values (:doc, :f, 100)");
    vence.param("doc").setInt64(docto);
    vence.param("f").setDiaNumero(total.field(2u).asDouble());
    vence.exec();
}

// A sales invoice at the copy: master, lines with their taxes, the
// document's tax and due date; aplica_docto_ve applies it.
std::int64_t escribeFactura(const Ids& ids, fb::Transaction& lectura, fb::Transaction& t, fb::Statement& m) {
    const auto origen = m.field(0u).asInt64();
    fb::Statement alta(t);
    alta.setSQL("insert into doctos_ve (docto_ve_id, tipo_docto, folio, fecha, cliente_id, almacen_id, moneda_id,"
                " tipo_cambio, importe_neto, total_impuestos, estatus, aplicado, fecha_hora_creacion)"
                " select -1, :t, :f, :d, :cli, a.almacen_id, m.moneda_id, 1, :neto, :imp, 'N', 'N', :fh"
                " from almacenes a, monedas m where a.es_predet = 'S' and m.es_moneda_local = 'S'"
                " returning docto_ve_id");
    alta.param("t").setString(m.field(1u).asString());
    alta.param("f").setString(m.field(2u).asString());
    alta.param("d").setDiaNumero(m.field(3u).asDouble());
    alta.param("neto").setString(m.field(4u).asString());
    alta.param("imp").setString(m.field(5u).asString());
    alta.param("fh").setDiaNumero(m.field(6u).asDouble());
    alta.param("cli").setInt64(ids.at(m.field(7u).asString()));
    alta.exec();
    const auto docto = alta.field(0u).asInt64();
    copiaLineas("ve", true, ids, lectura, t, origen, docto);
    copiaTotales(ids, lectura, t, origen, docto);
    return docto;
}

const FamiliaCruda kVentas = {
    "doctos_ve",
    "select v.docto_ve_id, v.tipo_docto, v.folio, v.fecha, v.importe_neto, v.total_impuestos, v.fecha_hora_creacion,"
    " c.nombre from doctos_ve v join clientes c on c.cliente_id = v.cliente_id where v.folio starting with :serie"
    " order by v.folio",
    kSerieVentas, "execute procedure aplica_docto_ve :id",
    {"select nombre, articulo_id from articulos", "select nombre, impuesto_id from impuestos",
     "select nombre, cliente_id from clientes"},
    escribeFactura};

// ---- purchases -------------------------------------------------------------------------------

constexpr const char* kSerieCompras = "K";
constexpr int kLineasCompra = 10;

CompraPrueba compraDeDiez(int i) {
    char folio[16];
    std::snprintf(folio, sizeof folio, "%s%08d", kSerieCompras, i + 1);
    CompraPrueba c;
    c.folio = folio;
    c.folioProveedor = "B" + std::to_string(i + 1);
    c.lineas = kLineasCompra;
    return c;
}

// A purchase at the copy: master and lines; aplica_docto_cm applies it.
std::int64_t escribeCompra(const Ids& ids, fb::Transaction& lectura, fb::Transaction& t, fb::Statement& m) {
    fb::Statement alta(t);
    alta.setSQL("insert into doctos_cm (docto_cm_id, tipo_docto, folio, fecha, proveedor_id, folio_prov, almacen_id,"
                " importe_neto, total_impuestos, estatus, aplicado, fecha_hora_creacion)"
                " select -1, :t, :f, '2024-03-01', p.proveedor_id, :fp, a.almacen_id, :neto, :imp, 'N', 'N',"
                " '2024-03-01 09:15:00' from proveedores p, almacenes a where p.nombre = :prov and a.es_predet = 'S'"
                " returning docto_cm_id");
    alta.param("t").setString(m.field(1u).asString());
    alta.param("f").setString(m.field(2u).asString());
    alta.param("fp").setString(m.field(3u).asString());
    alta.param("neto").setString(m.field(4u).asString());
    alta.param("imp").setString(m.field(5u).asString());
    alta.param("prov").setString(kProveedorCompra);
    alta.exec();
    const auto docto = alta.field(0u).asInt64();
    copiaLineas("cm", false, ids, lectura, t, m.field(0u).asInt64(), docto);
    return docto;
}

const FamiliaCruda kCompras = {
    "doctos_cm",
    "select docto_cm_id, tipo_docto, folio, folio_prov, importe_neto, total_impuestos from doctos_cm"
    " where folio starting with :serie order by folio",
    kSerieCompras, "execute procedure aplica_docto_cm :id", {"select nombre, articulo_id from articulos"},
    escribeCompra};

// ---- inventory documents ---------------------------------------------------------------------

constexpr const char* kSerieIN = "BI";

std::vector<LineaInventario> lineasInventario(int i) {
    std::vector<LineaInventario> l;
    for (int k = 0; k < 10; ++k) l.push_back({"Bench inventario " + std::to_string(k), 1.0 + (i + k) % 5, 10.0 + k, ""});
    return l;
}

DocumentoInventario documentoDeDiez(int i) {
    char f[16];
    std::snprintf(f, sizeof f, "%s%07d", kSerieIN, i + 1);
    return {"Entrada por ajuste", f, lineasInventario(i)};
}

// An inventory document at the copy: master and lines, unapplied; marking
// it applied fires the ERP's triggers, as the receiver does.
std::int64_t escribeInventario(const Ids& ids, fb::Transaction& lectura, fb::Transaction& t, fb::Statement& m) {
    fb::Statement alta(t);
    alta.setSQL("insert into doctos_in (docto_in_id, almacen_id, concepto_in_id, folio, naturaleza_concepto, fecha,"
                " cancelado, aplicado, fecha_hora_creacion) values (-1, :alm, :con, :f, :n, :d, 'N', 'N', :fh)"
                " returning docto_in_id");
    const auto concepto = ids.at(m.field(1u).asString()), almacen = ids.at(m.field(2u).asString());
    alta.param("alm").setInt64(almacen);
    alta.param("con").setInt64(concepto);
    alta.param("f").setString(m.field(3u).asString());
    alta.param("n").setString(m.field(4u).asString());
    alta.param("d").setDiaNumero(m.field(5u).asDouble());
    alta.param("fh").setDiaNumero(m.field(6u).asDouble());
    alta.exec();
    const auto docto = alta.field(0u).asInt64();
    fb::Statement q(lectura);
    q.setSQL("select a.nombre, l.clave_articulo, l.tipo_movto, l.unidades, l.costo_unitario, l.costo_total, l.fecha"
             " from doctos_in_det l join articulos a on a.articulo_id = l.articulo_id where l.docto_in_id = :id");
    q.param("id").setInt64(m.field(0u).asInt64());
    fb::Statement linea(t);
    linea.setSQL("insert into doctos_in_det (docto_in_det_id, docto_in_id, almacen_id, concepto_in_id, clave_articulo,"
                 " articulo_id, tipo_movto, unidades, costo_unitario, costo_total, cancelado, aplicado, fecha)"
                 " values (-1, :doc, :alm, :con, :clave, :art, :t, :u, :c, :total, 'N', 'N', :d)");
    for (q.exec(); !q.eof(); q.next()) {
        linea.param("doc").setInt64(docto);
        linea.param("alm").setInt64(almacen);
        linea.param("con").setInt64(concepto);
        linea.param("clave").setString(q.field(1u).asString());
        linea.param("art").setInt64(ids.at(q.field(0u).asString()));
        linea.param("t").setString(q.field(2u).asString());
        linea.param("u").setString(q.field(3u).asString());
        linea.param("c").setString(q.field(4u).asString());
        linea.param("total").setString(q.field(5u).asString());
        linea.param("d").setDiaNumero(q.field(6u).asDouble());
        linea.exec();
    }
    return docto;
}

const FamiliaCruda kInventarios = {
    "doctos_in",
    "select d.docto_in_id, c.nombre, a.nombre, d.folio, d.naturaleza_concepto, d.fecha, d.fecha_hora_creacion"
    " from doctos_in d join conceptos_in c on c.concepto_in_id = d.concepto_in_id"
    " join almacenes a on a.almacen_id = d.almacen_id where d.folio starting with :serie order by d.folio",
    kSerieIN, "update doctos_in set aplicado = 'S' where docto_in_id = :id",
    {"select nombre, articulo_id from articulos", "select nombre, concepto_in_id from conceptos_in",
     "select nombre, almacen_id from almacenes"},
    escribeInventario};

// ---- receivables ------------------------------------------------------------------------------

constexpr const char* kSerieCC = "Q";

// Charges and their payments in turn: document 2k is a charge, 2k+1 pays
// 40% of it.
DocumentoCCPrueba documentoCC(int i) {
    char f[16];
    std::snprintf(f, sizeof f, "%s%08d", kSerieCC, i + 1);
    DocumentoCCPrueba d;
    d.folio = f;
    d.importe = 1000 + 10 * (i / 2);
    if (i % 2 == 1) {
        std::snprintf(f, sizeof f, "%s%08d", kSerieCC, i);
        d.concepto = "Cobro";
        d.cargoFolio = f;
        d.importe *= 0.4;
    }
    d.impuesto = d.importe * 0.16;
    return d;
}

// A receivables document at the copy: master, its import rows (the paid
// charge found at the copy by concept and folio) and their tax lines,
// unapplied; marking it applied fires the ERP's triggers, as the receiver does.
std::int64_t escribeCC(const Ids& ids, fb::Transaction& lectura, fb::Transaction& t, fb::Statement& m) {
    fb::Statement alta(t);
    alta.setSQL("insert into doctos_cc (docto_cc_id, concepto_cc_id, folio, naturaleza_concepto, fecha, cliente_id,"
                " cancelado, aplicado, estatus, sistema_origen, fecha_hora_creacion)"
                " values (-1, :con, :f, :n, :d, :cli, 'N', 'N', 'N', 'CC', :fh) returning docto_cc_id");
    alta.param("con").setInt64(ids.at(m.field(1u).asString()));
    alta.param("f").setString(m.field(2u).asString());
    alta.param("n").setString(m.field(3u).asString());
    alta.param("d").setDiaNumero(m.field(4u).asDouble());
    alta.param("cli").setInt64(ids.at(m.field(5u).asString()));
    alta.param("fh").setDiaNumero(m.field(6u).asDouble());
    alta.exec();
    const auto docto = alta.field(0u).asInt64();
    fb::Statement q(lectura);
    q.setSQL("select i.impte_docto_cc_id, i.tipo_impte, i.importe, i.impuesto, n.nombre, a.folio,"
             " iif(i.docto_cc_acr_id = i.docto_cc_id, 1, 0) from importes_doctos_cc i"
             " left join doctos_cc a on a.docto_cc_id = i.docto_cc_acr_id"
             " left join conceptos_cc n on n.concepto_cc_id = a.concepto_cc_id where i.docto_cc_id = :id");
    q.param("id").setInt64(m.field(0u).asInt64());
    fb::Statement pagado(t);
    pagado.setSQL("select docto_cc_id from doctos_cc where concepto_cc_id = :con and folio = :f");
    fb::Statement importe(t);
    importe.setSQL("insert into importes_doctos_cc (impte_docto_cc_id, docto_cc_id, fecha, cancelado, aplicado,"
                   " estatus, tipo_impte, docto_cc_acr_id, importe, impuesto, iva_retenido, isr_retenido, dscto_ppag,"
                   " pctje_comis_cob) values (-1, :doc, :d, 'N', 'S', 'N', :t, :acr, :i, :imp, 0, 0, 0, 0)"
                   " returning impte_docto_cc_id");
    fb::Statement impuestos(lectura);
    impuestos.setSQL("select p.nombre, t.importe, t.pctje_impuesto, t.impuesto from importes_doctos_cc_imptos t"
                     " join impuestos p on p.impuesto_id = t.impuesto_id where t.impte_docto_cc_id = :id");
    fb::Statement impuesto(t);
    impuesto.setSQL("insert into importes_doctos_cc_imptos (impte_docto_cc_impto_id, impte_docto_cc_id, impuesto_id,"
                    " importe, pctje_impuesto, impuesto) values (-1, :imp, :p, :i, :pct, :t)");
    for (q.exec(); !q.eof(); q.next()) {
        std::int64_t acr = docto;
        if (q.field(6u).asInt() == 0) {
            pagado.param("con").setInt64(ids.at(q.field(4u).asString()));
            pagado.param("f").setString(q.field(5u).asString());
            pagado.exec();
            acr = pagado.field(0u).asInt64();
            pagado.close();
        }
        importe.param("doc").setInt64(docto);
        importe.param("d").setDiaNumero(m.field(4u).asDouble());
        importe.param("t").setString(q.field(1u).asString());
        importe.param("acr").setInt64(acr);
        importe.param("i").setString(q.field(2u).asString());
        importe.param("imp").setString(q.field(3u).asString());
        importe.exec();
        const auto idImporte = importe.field(0u).asInt64();
        importe.close();
        impuestos.param("id").setInt64(q.field(0u).asInt64());
        for (impuestos.exec(); !impuestos.eof(); impuestos.next()) {
            impuesto.param("imp").setInt64(idImporte);
            impuesto.param("p").setInt64(ids.at(impuestos.field(0u).asString()));
            impuesto.param("i").setString(impuestos.field(1u).asString());
            impuesto.param("pct").setString(impuestos.field(2u).asString());
            impuesto.param("t").setString(impuestos.field(3u).asString());
            impuesto.exec();
        }
        impuestos.close();
    }
    return docto;
}

const FamiliaCruda kCuentasPorCobrar = {
    "doctos_cc",
    "select d.docto_cc_id, c.nombre, d.folio, d.naturaleza_concepto, d.fecha, l.nombre, d.fecha_hora_creacion"
    " from doctos_cc d join conceptos_cc c on c.concepto_cc_id = d.concepto_cc_id"
    " join clientes l on l.cliente_id = d.cliente_id where d.folio starting with :serie order by d.folio",
    kSerieCC, "update doctos_cc set aplicado = 'S' where docto_cc_id = :id",
    {"select nombre, concepto_cc_id from conceptos_cc", "select nombre, cliente_id from clientes",
     "select nombre, impuesto_id from impuestos"},
    escribeCC};

// ---- the cases -----------------------------------------------------------------------------

// One family measured: its documents made at the branch, counted, moved raw.
struct Caso {
    const char* nombre;
    const char* descripcion;  // of the report line
    const char* prefijo;      // of the figures
    std::function<void(fb::Database&, int)> haz;
    void (*prepara)(fb::Database&);  // the catalogues it names, at each company
    const FamiliaCruda& familia;

    int cuenta(fb::Database& db) const { return cuentaSerie(db, familia.tabla, familia.serie); }
};

// The catalogues of tickets, invoices and inventory documents.
void preparaCatalogos(fb::Database& db) {
    TicketPrueba t = ticketDeCinco(0);
    t.lineas = facturaDeDiez(0).lineas;
    preparaCatalogosTicket(db, t);
    preparaCatalogosInventario(db, lineasInventario(0));
}

void preparaCatalogosCompras(fb::Database& db) { preparaCatalogosCompra(db, kLineasCompra); }

int corre(const Caso& caso, int n) {
    bench::reiniciaMemoriaPico();  // the client's peak of this case only
    Hub hub(false);
    bench::ServidorAparte servidor(hub);
    for (EmpresaPrueba* e : {&hub.oficina, &hub.norte}) caso.prepara(e->db());
    hub.pasada(hub.norte, 3, servidor.puerto());  // the initial load
    for (int i = 0; i < n; ++i) caso.haz(hub.norte.db(), i);

    const auto medida = servidor.replicaHasta(hub, hub.norte, [&] { return caso.cuenta(hub.oficina.db()) >= n; });
    if (!medida) {
        std::cerr << "no llegaron los " << n << " documentos (" << caso.nombre << ")\n";
        return 1;
    }

    EmpresaPrueba copia(NivelEmpresa::Captura, 0);
    caso.prepara(copia.db());
    int movidos = 0;
    const double base =
        bench::mejorTiempo(1, [&] { movidos = CanalCrudo(hub.norte.db(), copia.db(), caso.familia).mueve(); });
    if (movidos != n || caso.cuenta(copia.db()) != n) {
        std::cerr << "el canal crudo movió " << movidos << " documentos de " << n << " (" << caso.nombre << ")\n";
        return 1;
    }

    std::cout << n << " " << caso.descripcion << ": de punta a punta " << medida->segundos << " s, canal crudo " << base
              << " s\n";
    bench::ServidorAparte::figuras(caso.prefijo, "por_segundo", n, "docs/s", *medida, base);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Documents per case (300 unless given) and the case (every one unless
    // given). Each case runs on a hub and a server program of its own: a
    // measurement ends with the server program.
    const int n = argc > 1 ? std::atoi(argv[1]) : 300;
    const std::string solo = argc > 2 ? argv[2] : "";
    const std::vector<Caso> casos = {
        {"pv", "tickets de 5 partidas", "documentos_",
         [](fb::Database& db, int i) { haceTicket(db, ticketDeCinco(i)); }, preparaCatalogos, kTickets},
        {"ve", "facturas de 10 partidas", "ventas_",
         [](fb::Database& db, int i) { haceDocumentoVenta(db, facturaDeDiez(i)); }, preparaCatalogos, kVentas},
        {"cm", "compras de 10 partidas", "compras_", [](fb::Database& db, int i) { haceCompra(db, compraDeDiez(i)); },
         preparaCatalogosCompras, kCompras},
        {"inventarios", "documentos de inventario de 10 partidas", "inventarios_",
         [](fb::Database& db, int i) { haceDocumentoIN(db, documentoDeDiez(i)); }, preparaCatalogos, kInventarios},
        {"cc", "documentos de CxC (cargos y sus cobros)", "cuentas_por_cobrar_",
         [](fb::Database& db, int i) { haceDocumentoCC(db, documentoCC(i)); }, preparaCatalogos, kCuentasPorCobrar},
    };
    if (n <= 0) {
        std::cerr << "uso: bench_documentos [documentos por caso] [pv|ve|cm|inventarios|cc]\n";
        return 2;
    }
    int corridos = 0, fallos = 0;
    for (const auto& c : casos)
        if (solo.empty() || solo == c.nombre) fallos += corre(c, n), ++corridos;
    if (corridos == 0) {
        std::cerr << "caso desconocido: " << solo << " (pv, ve, cm, inventarios o cc)\n";
        return 2;
    }
    return fallos == 0 ? 0 : 1;
}
