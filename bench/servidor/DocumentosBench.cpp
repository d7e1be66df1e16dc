// Whole documents end to end: point-of-sale tickets of five lines, then
// inventory documents of ten lines, made at a branch reach head office
// through the server program (its own process) over loopback, each detail
// asked with "DOCDET2", applied by the ERP's procedures and committed on its
// own; against the raw pipeline of the same rows: the master and detail rows
// read at the branch and inserted at a copy of head office with the ids
// known, plus the same apply, one transaction per document. Figures per
// family: documents per second, the ratio, and the peak memory of client and
// server.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <functional>
#include <map>

#include "Medicion.h"
#include "servidor/ServidorAparte.h"
#include "support/Consultas.h"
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

int documentos(fb::Database& db) {
    return std::stoi(filas(db, std::string("select count(*) from doctos_pv where folio starting with '") + kSerie + "'"));
}

// The copy's ids by name, from (name, id) queries: references resolved
// before the clock starts.
std::map<std::string, std::int64_t> idsPorNombre(fb::Database& db, std::initializer_list<const char*> consultas) {
    std::map<std::string, std::int64_t> ids;
    fb::Transaction t(db, kEscritura);
    for (const char* sql : consultas) {
        fb::Statement q(t);
        q.setSQL(sql);
        for (q.exec(); !q.eof(); q.next()) ids[q.field(0u).asString()] = q.field(1u).asInt64();
    }
    t.commit();
    return ids;
}

// The walk both raw pipelines share: every benchmark document's master row
// at the branch, each document moved in a transaction of its own.
class CanalCrudoBase {
public:
    CanalCrudoBase(fb::Database& origen, fb::Database& destino, std::initializer_list<const char*> ids)
        : origen_(origen), destino_(destino), ids_(idsPorNombre(destino, ids)) {}
    virtual ~CanalCrudoBase() = default;

    // Moves every benchmark document; returns how many.
    int mueve() {
        fb::Transaction lectura(origen_, {"read", "read_committed", "rec_version"});
        fb::Statement maestros(lectura);
        maestros.setSQL(consultaMaestros());
        int n = 0;
        for (maestros.exec(); !maestros.eof(); maestros.next(), ++n) mueveUno(lectura, maestros);
        lectura.commit();
        return n;
    }

protected:
    virtual std::string consultaMaestros() const = 0;
    virtual void mueveUno(fb::Transaction& lectura, fb::Statement& m) = 0;

    fb::Database& origen_;
    fb::Database& destino_;
    std::map<std::string, std::int64_t> ids_;
};

// Statements of the raw pipeline: what a ticket is at the branch, and its
// insert at the copy with every reference already resolved to the copy's ids.
class CanalCrudo final : public CanalCrudoBase {
public:
    CanalCrudo(fb::Database& origen, fb::Database& destino)
        : CanalCrudoBase(origen, destino, {"select nombre, articulo_id from articulos",
                                           "select nombre, forma_cobro_id from formas_cobro",
                                           "select nombre, impuesto_id from impuestos"}) {}

private:
    std::string consultaMaestros() const override {
        return std::string("select docto_pv_id, tipo_docto, folio, fecha, hora, importe_neto, total_impuestos,"
                                    " fecha_hora_creacion from doctos_pv where folio starting with '") +
                        kSerie + "' order by folio";
    }
    void mueveUno(fb::Transaction& lectura, fb::Statement& m) override {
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
        copiaLineas(lectura, t, origen, docto);
        copiaCobros(lectura, t, origen, docto);
        fb::Statement aplica(t);
        aplica.setSQL("execute procedure aplica_vta_pv :id, 'S', 'P', 'S', 0");
        aplica.param("id").setInt64(docto);
        aplica.exec();
        t.commit();
    }

    void copiaLineas(fb::Transaction& lectura, fb::Transaction& t, std::int64_t origen, std::int64_t docto) {
        fb::Statement q(lectura);
        q.setSQL("select a.nombre, d.clave_articulo, d.unidades, d.precio_unitario, d.precio_total_neto, d.posicion,"
                 " (select x.importe_impuesto from impuestos_doctos_pv_det x where x.docto_pv_det_id = d.docto_pv_det_id)"
                 " from doctos_pv_det d join articulos a on a.articulo_id = d.articulo_id where d.docto_pv_id = :id");
        q.param("id").setInt64(origen);
        fb::Statement linea(t), impuesto(t);
        linea.setSQL("insert into doctos_pv_det (docto_pv_det_id, docto_pv_id, clave_articulo, articulo_id, unidades,"
                     " precio_unitario, precio_total_neto, posicion) values (-1, :doc, :clave, :art, :u, :p, :total, :pos)"
                     " returning docto_pv_det_id");
        impuesto.setSQL("insert into impuestos_doctos_pv_det (docto_pv_det_id, impuesto_id, docto_pv_id, pctje_impuesto,"
                        " importe_impuesto) values (:det, :iva, :doc, 16, :imp)");
        for (q.exec(); !q.eof(); q.next()) {
            linea.param("doc").setInt64(docto);
            linea.param("clave").setString(q.field(1u).asString());
            linea.param("art").setInt64(ids_.at(q.field(0u).asString()));
            linea.param("u").setString(q.field(2u).asString());
            linea.param("p").setString(q.field(3u).asString());
            linea.param("total").setString(q.field(4u).asString());
            linea.param("pos").setInt64(q.field(5u).asInt64());
            linea.exec();
            impuesto.param("det").setInt64(linea.field(0u).asInt64());
            impuesto.param("iva").setInt64(ids_.at("IVA 16%"));
            impuesto.param("doc").setInt64(docto);
            impuesto.param("imp").setString(q.field(6u).asString());
            impuesto.exec();
        }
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

};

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

int inventarios(fb::Database& db) {
    return std::stoi(filas(db, std::string("select count(*) from doctos_in where folio starting with '") + kSerieIN + "'"));
}

// The raw pipeline of inventory documents: master and lines read at the
// branch, written unapplied at the copy with the ids known, then applied by
// the ERP's trigger as the receiver does, one transaction per document.
class CanalCrudoIN final : public CanalCrudoBase {
public:
    CanalCrudoIN(fb::Database& origen, fb::Database& destino)
        : CanalCrudoBase(origen, destino, {"select nombre, articulo_id from articulos",
                                           "select nombre, concepto_in_id from conceptos_in",
                                           "select nombre, almacen_id from almacenes"}) {}

private:
    std::string consultaMaestros() const override {
        return std::string("select d.docto_in_id, c.nombre, a.nombre, d.folio, d.naturaleza_concepto, d.fecha,"
                                    " d.fecha_hora_creacion from doctos_in d"
                                    " join conceptos_in c on c.concepto_in_id = d.concepto_in_id"
                                    " join almacenes a on a.almacen_id = d.almacen_id where d.folio starting with '") +
                        kSerieIN + "' order by d.folio";
    }
    void mueveUno(fb::Transaction& lectura, fb::Statement& m) override {
        fb::Transaction t(destino_, kEscritura);
        fb::Statement alta(t);
        alta.setSQL("insert into doctos_in (docto_in_id, almacen_id, concepto_in_id, folio, naturaleza_concepto, fecha,"
                    " cancelado, aplicado, fecha_hora_creacion) values (-1, :alm, :con, :f, :n, :d, 'N', 'N', :fh)"
                    " returning docto_in_id");
        const auto concepto = ids_.at(m.field(1u).asString()), almacen = ids_.at(m.field(2u).asString());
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
            linea.param("art").setInt64(ids_.at(q.field(0u).asString()));
            linea.param("t").setString(q.field(2u).asString());
            linea.param("u").setString(q.field(3u).asString());
            linea.param("c").setString(q.field(4u).asString());
            linea.param("total").setString(q.field(5u).asString());
            linea.param("d").setDiaNumero(q.field(6u).asDouble());
            linea.exec();
        }
        fb::Statement aplica(t);
        aplica.setSQL("update doctos_in set aplicado = 'S' where docto_in_id = :id");
        aplica.param("id").setInt64(docto);
        aplica.exec();
        t.commit();
    }

};

// One family's case: `haz` makes document i at the branch, `cuenta` counts
// them at a database, `crudo` moves them raw into the copy; false when the
// documents did not arrive whole.
template <typename Canal>
bool caso(Hub& hub, bench::ServidorAparte& servidor, int n, const std::string& que, const std::string& prefijo,
          const std::function<void(int)>& haz, const std::function<int(fb::Database&)>& cuenta,
          const std::function<void(fb::Database&)>& prepara) {
    for (int i = 0; i < n; ++i) haz(i);
    const auto medida = servidor.replicaHasta(hub, hub.norte, [&] { return cuenta(hub.oficina.db()) >= n; });
    if (!medida) {
        std::cerr << "no llegaron los " << n << " " << que << "\n";
        return false;
    }
    EmpresaPrueba copia(NivelEmpresa::Captura, 0);
    prepara(copia.db());
    int movidos = 0;
    const double base = bench::mejorTiempo(1, [&] { movidos = Canal(hub.norte.db(), copia.db()).mueve(); });
    if (movidos != n || cuenta(copia.db()) != n) {
        std::cerr << "el canal crudo movió " << movidos << " " << que << " de " << n << "\n";
        return false;
    }
    std::cout << n << " " << que << ": de punta a punta " << medida->segundos << " s, canal crudo " << base << " s\n";
    bench::ServidorAparte::figuras(prefijo, "por_segundo", n, "docs/s", *medida, base);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // The number of documents (300 unless given) and the family measured:
    // "tickets" (unless given) or "inventarios". One family per run: a
    // measurement ends with the server program, which a head office
    // database serves only once.
    const int n = argc > 1 ? std::atoi(argv[1]) : 300;
    const std::string familia = argc > 2 ? argv[2] : "tickets";
    Hub hub(false);
    bench::ServidorAparte servidor(hub);
    for (EmpresaPrueba* e : {&hub.oficina, &hub.norte}) {
        preparaCatalogosTicket(e->db(), ticketDeCinco(0));
        preparaCatalogosInventario(e->db(), lineasInventario(0));
    }
    hub.pasada(hub.norte, 3, servidor.puerto());  // the initial load
    const bool medido =
        familia == "inventarios"
            ? caso<CanalCrudoIN>(hub, servidor, n, "documentos de inventario de 10 partidas", "inventarios_",
                                 [&](int i) { haceDocumentoIN(hub.norte.db(), documentoDeDiez(i)); }, inventarios,
                                 [](fb::Database& db) { preparaCatalogosInventario(db, lineasInventario(0)); })
            : caso<CanalCrudo>(hub, servidor, n, "tickets de 5 partidas", "documentos_",
                               [&](int i) { haceTicket(hub.norte.db(), ticketDeCinco(i)); }, documentos,
                               [](fb::Database& db) { preparaCatalogosTicket(db, ticketDeCinco(0)); });
    if (!medido) return 1;
    return 0;
}
