/*
 * Measures how fast purchase documents made at a branch reach head office through the server
 * running as a separate process, against a raw pipeline that copies the same documents straight
 * into a fresh copy and applies them. casoCompras loads matching catalogues on both sides, runs
 * the initial load, creates n purchases at the branch, then times replication until head office
 * counts n. Next it times CanalCrudoCompras moving the branch's purchases into the copy, checks
 * both counts, and prints and reports the figures. CanalCrudoCompras builds its article map in its
 * constructor, then reads every purchase in one read transaction and writes each in its own write
 * transaction.
 */
#include "servidor/DocumentosCompras.h"

#include <cstdio>
#include <iostream>
#include <map>

#include "Medicion.h"
#include "servidor/ServidorAparte.h"
#include "support/CompraPrueba.h"
#include "support/Consultas.h"

namespace vx::bench {
namespace {

using namespace pruebas;

constexpr int kLineas = 10;

// Folio is "K" plus the 1-based index padded to eight digits, so i = 0 gives "K00000001" (nine
// characters, within the 16-byte buffer).
CompraPrueba compraDeDiez(int i) {
    char folio[16];
    std::snprintf(folio, sizeof folio, "K%08d", i + 1);
    CompraPrueba c;
    c.folio = folio;
    c.folioProveedor = "B" + std::to_string(i + 1);
    c.lineas = kLineas;
    return c;
}

// Counts only documents whose folio starts with 'K', the prefix compraDeDiez gives every test
// purchase.
int compras(fb::Database& db) { return std::stoi(filas(db, "select count(*) from doctos_cm where folio starting with 'K'")); }

// Each purchase read at the branch and written at a copy with every
// reference already resolved to the copy's ids, then applied, one
// transaction per document.
class CanalCrudoCompras {
public:
    // Reads every destination article into a name-to-id map once, so each copied line can take the
    // copy's id without a lookup query.
    CanalCrudoCompras(fb::Database& origen, fb::Database& destino) : origen_(origen), destino_(destino) {
        fb::Transaction t(destino_, kEscritura);
        fb::Statement q(t);
        q.setSQL("select nombre, articulo_id from articulos");
        for (q.exec(); !q.eof(); q.next()) articulos_[q.field(0u).asString()] = q.field(1u).asInt64();
        t.commit();
    }

    // Returns how many headers were read; the count rises only after mueveUna returns, so a thrown
    // error leaves the loop without a partial total.
    int mueve() {
        fb::Transaction lectura(origen_, {"read", "read_committed", "rec_version"});
        fb::Statement m(lectura);
        m.setSQL("select docto_cm_id, tipo_docto, folio, folio_prov, importe_neto, total_impuestos from doctos_cm"
                 " where folio starting with 'K' order by folio");
        int n = 0;
        for (m.exec(); !m.eof(); m.next(), ++n) mueveUna(lectura, m);
        lectura.commit();
        return n;
    }

private:
    // The provider and warehouse are resolved inside the insert by the provider's name and the
    // default-warehouse flag, and the returned id becomes the new header's key.
    void mueveUna(fb::Transaction& lectura, fb::Statement& m) {
        fb::Transaction t(destino_, kEscritura);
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
        // Lines are inserted in the header's transaction before the apply procedure runs, so the
        // procedure sees them and one commit keeps header, lines and apply together.
        copiaLineas(lectura, t, m.field(0u).asInt64(), docto);
        fb::Statement aplica(t);
        aplica.setSQL("execute procedure aplica_docto_cm :id");
        aplica.param("id").setInt64(docto);
        aplica.exec();
        t.commit();
    }

    // Lines are read through the source's open read transaction; articulos_.at throws
    // std::out_of_range when an article name is missing at the copy.
    void copiaLineas(fb::Transaction& lectura, fb::Transaction& t, std::int64_t origen, std::int64_t docto) {
        fb::Statement q(lectura);
        q.setSQL("select a.nombre, d.clave_articulo, d.unidades, d.precio_unitario, d.precio_total_neto, d.posicion"
                 " from doctos_cm_det d join articulos a on a.articulo_id = d.articulo_id where d.docto_cm_id = :id");
        q.param("id").setInt64(origen);
        fb::Statement linea(t);
        linea.setSQL("insert into doctos_cm_det (docto_cm_det_id, docto_cm_id, clave_articulo, articulo_id, unidades,"
                     " precio_unitario, precio_total_neto, posicion) values (-1, :doc, :clave, :art, :u, :p, :total, :pos)");
        for (q.exec(); !q.eof(); q.next()) {
            linea.param("doc").setInt64(docto);
            linea.param("clave").setString(q.field(1u).asString());
            linea.param("art").setInt64(articulos_.at(q.field(0u).asString()));
            linea.param("u").setString(q.field(2u).asString());
            linea.param("p").setString(q.field(3u).asString());
            linea.param("total").setString(q.field(4u).asString());
            linea.param("pos").setInt64(q.field(5u).asInt64());
            linea.exec();
        }
    }

    fb::Database& origen_;
    fb::Database& destino_;
    std::map<std::string, std::int64_t> articulos_;
};

}  // namespace

int casoCompras(int n) {
    Hub hub(false);
    ServidorAparte servidor(hub);
    // Both ends get the same catalogues of kLineas articles, so the raw pipeline's name lookups
    // resolve.
    for (EmpresaPrueba* e : {&hub.oficina, &hub.norte}) preparaCatalogosCompra(e->db(), kLineas);
    hub.pasada(hub.norte, 3, servidor.puerto());  // the initial load
    for (int i = 0; i < n; ++i) haceCompra(hub.norte.db(), compraDeDiez(i));

    // Times replication until head office holds at least n purchases; an empty result means the
    // limit passed first.
    const auto medida = servidor.replicaHasta(hub, hub.norte, [&] { return compras(hub.oficina.db()) >= n; });
    if (!medida) {
        std::cerr << "no llegaron las " << n << " compras\n";
        return 1;
    }
    // A fresh copy with the same catalogues receives the raw pipeline, timed over one run.
    EmpresaPrueba copia(NivelEmpresa::Captura, 0);
    preparaCatalogosCompra(copia.db(), kLineas);
    int movidas = 0;
    const double base = mejorTiempo(1, [&] { movidas = CanalCrudoCompras(hub.norte.db(), copia.db()).mueve(); });
    // Both the rows the pipeline reported and the copy's own count must equal n.
    if (movidas != n || compras(copia.db()) != n) {
        std::cerr << "el canal crudo movió " << movidas << " compras de " << n << "\n";
        return 1;
    }
    std::cout << n << " compras de " << kLineas << " partidas: de punta a punta " << medida->segundos
              << " s, canal crudo " << base << " s\n";
    ServidorAparte::figuras("compras_", "por_segundo", n, "docs/s", *medida, base);
    return 0;
}

}  // namespace vx::bench
