// Whole documents end to end, one case per family: point-of-sale tickets of
// five lines ("pv"), sales invoices of ten lines ("ve") and purchases of ten
// lines ("cm", DocumentosCompras.cpp) made at a branch
// reach head office through the server program (its own process) over
// loopback, each detail asked with "DOCDET2", applied by the ERP's procedure
// and committed on its own; against the raw pipeline of the same rows: the
// master and detail rows read at the branch and inserted at a copy of head
// office with the ids known, plus the same apply procedure, one transaction
// per document. Figures: documents per second, the ratio, and the peak memory
// of client and server.
//
//   bench_documentos [documents per case] [pv|ve|cm]   (every case by default)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Medicion.h"
#include "servidor/DocumentosCompras.h"
#include "servidor/ServidorAparte.h"
#include "support/Consultas.h"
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

int documentos(fb::Database& db) {
    return std::stoi(filas(db, std::string("select count(*) from doctos_pv where folio starting with '") + kSerie + "'"));
}

// The lines of a document and their taxes, from the branch to the copy, for
// the module `m` ("pv" or "ve": the tables doctos_<m>_det and
// impuestos_doctos_<m>_det), references by the copy's ids.
void copiaLineas(const std::string& m, const std::map<std::string, std::int64_t>& ids, fb::Transaction& lectura,
                 fb::Transaction& t, std::int64_t origen, std::int64_t docto) {
    fb::Statement q(lectura);
    q.setSQL("select a.nombre, d.clave_articulo, d.unidades, d.precio_unitario, d.precio_total_neto, d.posicion,"
             " (select x.importe_impuesto from impuestos_doctos_" + m + "_det x where x.docto_" + m +
             "_det_id = d.docto_" + m + "_det_id) from doctos_" + m + "_det d join articulos a on"
             " a.articulo_id = d.articulo_id where d.docto_" + m + "_id = :id");
    q.param("id").setInt64(origen);
    fb::Statement linea(t), impuesto(t);
    linea.setSQL("insert into doctos_" + m + "_det (docto_" + m + "_det_id, docto_" + m + "_id, clave_articulo, articulo_id,"
                 " unidades, precio_unitario, precio_total_neto, posicion) values (-1, :doc, :clave, :art, :u, :p, :total,"
                 " :pos) returning docto_" + m + "_det_id");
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
        impuesto.param("det").setInt64(linea.field(0u).asInt64());
        impuesto.param("iva").setInt64(ids.at("IVA 16%"));
        impuesto.param("doc").setInt64(docto);
        impuesto.param("imp").setString(q.field(6u).asString());
        impuesto.exec();
    }
}

// Statements of the raw pipeline: what a ticket is at the branch, and its
// insert at the copy with every reference already resolved to the copy's ids.
class CanalCrudo {
public:
    CanalCrudo(fb::Database& origen, fb::Database& destino) : origen_(origen), destino_(destino) {
        fb::Transaction t(destino_, kEscritura);
        for (const char* sql : {"select nombre, articulo_id from articulos",
                                "select nombre, forma_cobro_id from formas_cobro",
                                "select nombre, impuesto_id from impuestos"}) {
            fb::Statement q(t);
            q.setSQL(sql);
            for (q.exec(); !q.eof(); q.next()) ids_[q.field(0u).asString()] = q.field(1u).asInt64();
        }
        t.commit();
    }

    // Moves every benchmark ticket; returns how many.
    int mueve() {
        fb::Transaction lectura(origen_, {"read", "read_committed", "rec_version"});
        fb::Statement maestros(lectura);
        maestros.setSQL(std::string("select docto_pv_id, tipo_docto, folio, fecha, hora, importe_neto, total_impuestos,"
                                    " fecha_hora_creacion from doctos_pv where folio starting with '") +
                        kSerie + "' order by folio");
        int n = 0;
        for (maestros.exec(); !maestros.eof(); maestros.next(), ++n) mueveUno(lectura, maestros);
        lectura.commit();
        return n;
    }

private:
    void mueveUno(fb::Transaction& lectura, fb::Statement& m) {
        const auto origen = m.field(0u).asInt64();
        fb::Transaction t(destino_, kEscritura);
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
        copiaLineas("pv", ids_, lectura, t, origen, docto);
        copiaCobros(lectura, t, origen, docto);
        fb::Statement aplica(t);
        aplica.setSQL("execute procedure aplica_vta_pv :id, 'S', 'P', 'S', 0");
        aplica.param("id").setInt64(docto);
        aplica.exec();
        t.commit();
    }


    void copiaCobros(fb::Transaction& lectura, fb::Transaction& t, std::int64_t origen, std::int64_t docto) {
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
            const auto forma = ids_.at(q.field(0u).asString());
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
        impuesto.param("iva").setInt64(ids_.at("IVA 16%"));
        impuesto.param("neto").setString(total.field(0u).asString());
        impuesto.param("imp").setString(total.field(1u).asString());
        impuesto.exec();
    }

    fb::Database& origen_;
    fb::Database& destino_;
    std::map<std::string, std::int64_t> ids_;
};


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

int ventas(fb::Database& db) {
    return std::stoi(filas(db, std::string("select count(*) from doctos_ve where folio starting with '") + kSerieVentas + "'"));
}

// The raw pipeline of sales invoices: master, lines with their taxes, the
// document's tax and due date, then aplica_docto_ve.
class CanalCrudoVentas {
public:
    CanalCrudoVentas(fb::Database& origen, fb::Database& destino) : origen_(origen), destino_(destino) {
        fb::Transaction t(destino_, kEscritura);
        for (const char* sql : {"select nombre, articulo_id from articulos", "select nombre, impuesto_id from impuestos",
                                "select nombre, cliente_id from clientes"}) {
            fb::Statement q(t);
            q.setSQL(sql);
            for (q.exec(); !q.eof(); q.next()) ids_[q.field(0u).asString()] = q.field(1u).asInt64();
        }
        t.commit();
    }

    int mueve() {
        fb::Transaction lectura(origen_, {"read", "read_committed", "rec_version"});
        fb::Statement maestros(lectura);
        maestros.setSQL(std::string("select v.docto_ve_id, v.tipo_docto, v.folio, v.fecha, v.importe_neto, v.total_impuestos,"
                                    " v.fecha_hora_creacion, c.nombre from doctos_ve v join clientes c on"
                                    " c.cliente_id = v.cliente_id where v.folio starting with '") +
                        kSerieVentas + "' order by v.folio");
        int n = 0;
        for (maestros.exec(); !maestros.eof(); maestros.next(), ++n) mueveUno(lectura, maestros);
        lectura.commit();
        return n;
    }

private:
    void mueveUno(fb::Transaction& lectura, fb::Statement& m) {
        const auto origen = m.field(0u).asInt64();
        fb::Transaction t(destino_, kEscritura);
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
        alta.param("cli").setInt64(ids_.at(m.field(7u).asString()));
        alta.exec();
        const auto docto = alta.field(0u).asInt64();
        copiaLineas("ve", ids_, lectura, t, origen, docto);
        copiaTotales(lectura, t, origen, docto);
        fb::Statement aplica(t);
        aplica.setSQL("execute procedure aplica_docto_ve :id");
        aplica.param("id").setInt64(docto);
        aplica.exec();
        t.commit();
    }


    void copiaTotales(fb::Transaction& lectura, fb::Transaction& t, std::int64_t origen, std::int64_t docto) {
        fb::Statement total(lectura);
        total.setSQL("select i.venta_neta, i.importe_impuesto, v.fecha_vencimiento from impuestos_doctos_ve i"
                     " left join vencimientos_cargos_ve v on v.docto_ve_id = i.docto_ve_id where i.docto_ve_id = :id");
        total.param("id").setInt64(origen);
        total.exec();
        fb::Statement impuesto(t), vence(t);
        impuesto.setSQL("insert into impuestos_doctos_ve (docto_ve_id, impuesto_id, venta_neta, pctje_impuesto,"
                        " importe_impuesto) values (:doc, :iva, :neto, 16, :imp)");
        impuesto.param("doc").setInt64(docto);
        impuesto.param("iva").setInt64(ids_.at("IVA 16%"));
        impuesto.param("neto").setString(total.field(0u).asString());
        impuesto.param("imp").setString(total.field(1u).asString());
        impuesto.exec();
        vence.setSQL("insert into vencimientos_cargos_ve (docto_ve_id, fecha_vencimiento, pctje_ven) values (:doc, :f, 100)");
        vence.param("doc").setInt64(docto);
        vence.param("f").setDiaNumero(total.field(2u).asDouble());
        vence.exec();
    }

    fb::Database& origen_;
    fb::Database& destino_;
    std::map<std::string, std::int64_t> ids_;
};

// ---- the cases -----------------------------------------------------------------------------

// One family measured: its documents made at the branch, counted, moved raw.
struct Caso {
    const char* nombre;
    const char* descripcion;  // of the report line
    const char* prefijo;      // of the figures
    std::function<void(fb::Database&, int)> haz;
    std::function<int(fb::Database&)> cuenta;
    std::function<int(fb::Database&, fb::Database&)> mueveCrudo;
};

// Every catalogue either case names, made at each company beforehand.
TicketPrueba catalogos() {
    TicketPrueba t = ticketDeCinco(0);
    t.lineas = facturaDeDiez(0).lineas;
    return t;
}

int corre(const Caso& caso, int n) {
    Hub hub(false);
    bench::ServidorAparte servidor(hub);
    for (EmpresaPrueba* e : {&hub.oficina, &hub.norte}) preparaCatalogosTicket(e->db(), catalogos());
    hub.pasada(hub.norte, 3, servidor.puerto());  // the initial load
    for (int i = 0; i < n; ++i) caso.haz(hub.norte.db(), i);

    const auto medida = servidor.replicaHasta(hub, hub.norte, [&] { return caso.cuenta(hub.oficina.db()) >= n; });
    if (!medida) {
        std::cerr << "no llegaron los " << n << " documentos (" << caso.nombre << ")\n";
        return 1;
    }

    EmpresaPrueba copia(NivelEmpresa::Captura, 0);
    preparaCatalogosTicket(copia.db(), catalogos());
    int movidos = 0;
    const double base = bench::mejorTiempo(1, [&] { movidos = caso.mueveCrudo(hub.norte.db(), copia.db()); });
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
    // Documents per case (300 unless given) and the case (both unless given).
    const int n = argc > 1 ? std::atoi(argv[1]) : 300;
    const std::string solo = argc > 2 ? argv[2] : "";
    const std::vector<Caso> casos = {
        {"pv", "tickets de 5 partidas", "documentos_",
         [](fb::Database& db, int i) { haceTicket(db, ticketDeCinco(i)); }, documentos,
         [](fb::Database& o, fb::Database& d) { return CanalCrudo(o, d).mueve(); }},
        {"ve", "facturas de 10 partidas", "ventas_",
         [](fb::Database& db, int i) { haceDocumentoVenta(db, facturaDeDiez(i)); }, ventas,
         [](fb::Database& o, fb::Database& d) { return CanalCrudoVentas(o, d).mueve(); }},
    };
    int fallos = 0;
    for (const auto& c : casos)
        if (solo.empty() || solo == c.nombre) fallos += corre(c, n);
    // Purchases have a case of their own (servidor/DocumentosCompras.cpp).
    if (solo.empty() || solo == "cm") fallos += bench::casoCompras(n) != 0;
    return fallos == 0 ? 0 : 1;
}
