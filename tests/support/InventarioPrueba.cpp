/*
 * Writes inventory documents and physical counts straight into the database with SQL, each in its
 * own write transaction that is opened after the articles and serial units are made through
 * preparaCatalogosTicket. A document goes in as a header marked unapplied, then its lines and
 * their serial units, and only then is it marked applied. A count writes a header and its counted
 * lines and stays unapplied. Headers and document lines take their ids from the ID_DOCTOS
 * generator, and existencia reads the stock back through EXIVAL_ART.
 */
#include "support/InventarioPrueba.h"

#include <stdexcept>

#include "db/fb/Sentencia.h"
#include "support/Consultas.h"
#include "support/TicketPrueba.h"

namespace vx::pruebas {
namespace {

// One fixed date for every document and count, also written as their creation timestamp.
constexpr const char* kFecha = "2024-03-01";

// Each call advances ID_DOCTOS by one and returns the new value, so document headers, document
// lines and count headers all draw from that one sequence.
std::int64_t nuevoId(fb::Transaction& t) {
    fb::Statement q(t);
    q.setSQL("select gen_id(id_doctos, 1) from rdb$database");
    q.exec();
    return q.field(0u).asInt64();
}

// Numbers go to SQL as text; std::to_string writes six decimals, so 2.5 becomes "2.500000".
std::string texto(double v) { return std::to_string(v); }

// Holds references to the caller's transaction and document, so both must outlive it; escribe sets
// id_ before any line is written.
class EscritorInventario {
public:
    EscritorInventario(fb::Transaction& t, const DocumentoInventario& doc) : t_(t), doc_(doc) {}

    // The lines go in while the header still says aplicado = 'N', and the flip to 'S' comes after
    // all of them, so the application sees every line.
    std::int64_t escribe() {
        id_ = nuevoId(t_);
        fb::Statement q(t_);
        // The select takes the warehouse marked as default, the concept by name with its nature,
        // and the lowest SUCURSAL_ID; with no such concept or no default warehouse it yields no
        // row.
        q.setSQL("insert into doctos_in (docto_in_id, almacen_id, concepto_in_id, folio, naturaleza_concepto, fecha,"
                 " cancelado, aplicado, sistema_origen, sucursal_id, usuario_creador, fecha_hora_creacion)"
                 " select :id, a.almacen_id, c.concepto_in_id, :f, c.naturaleza, :d, 'N', 'N', 'IN',"
                 " (select min(sucursal_id) from sucursales), 'PRUEBAS', :d"
                 " from almacenes a, conceptos_in c where a.es_predet = 'S' and c.nombre = :c");
        q.param("id").setInt64(id_);
        q.param("f").setString(doc_.folio);
        q.param("d").setString(kFecha);
        q.param("c").setString(doc_.concepto);
        q.exec();
        // Anything but exactly one row throws before haceDocumentoIN reaches its commit.
        if (q.rowsAffected() != 1) throw std::runtime_error("el documento no encontró su concepto: " + doc_.concepto);
        for (const auto& l : doc_.lineas) escribeLinea(l);
        fb::Statement aplica(t_);
        aplica.setSQL("update doctos_in set aplicado = 'S' where docto_in_id = :id");
        aplica.param("id").setInt64(id_);
        aplica.exec();
        return id_;
    }

private:
    // Copies warehouse, concept, movement type and date from the header row just written, and the
    // article id and key by name; with no article of that name no row is written.
    void escribeLinea(const LineaInventario& l) {
        const auto linea = nuevoId(t_);
        fb::Statement q(t_);
        q.setSQL("insert into doctos_in_det (docto_in_det_id, docto_in_id, almacen_id, concepto_in_id, clave_articulo,"
                 " articulo_id, tipo_movto, unidades, costo_unitario, costo_total, cancelado, aplicado, fecha)"
                 " select :l, d.docto_in_id, d.almacen_id, d.concepto_in_id, a.nombre, a.articulo_id,"
                 " d.naturaleza_concepto, :u, :c, :t, 'N', 'N', d.fecha"
                 " from doctos_in d, articulos a where d.docto_in_id = :id and a.nombre = :a");
        q.param("l").setInt64(linea);
        q.param("id").setInt64(id_);
        q.param("a").setString(l.articulo);
        q.param("u").setString(texto(l.unidades));
        q.param("c").setString(texto(l.costoUnitario));
        // The line's total is units times unit cost: 3 units at 12.5 go as "37.500000".
        q.param("t").setString(texto(l.unidades * l.costoUnitario));
        q.exec();
        // Without a serial the line is done; with one, exactly one unit of that serial is tied to
        // the line, whatever l.unidades says.
        if (l.serie.empty()) return;
        fb::Statement s(t_);
        s.setSQL("insert into desglose_en_discretos (desglose_discreto_id, docto_in_det_id, art_discreto_id, unidades)"
                 " select -1, :l, s.art_discreto_id, 1 from articulos_discretos s"
                 " join articulos a on a.articulo_id = s.articulo_id where a.nombre = :a and s.clave = :s");
        s.param("l").setInt64(linea);
        s.param("a").setString(l.articulo);
        s.param("s").setString(l.serie);
        s.exec();
    }

    fb::Transaction& t_;
    const DocumentoInventario& doc_;
    std::int64_t id_ = 0;
};

}  // namespace

// Articles and serial units by name, as the tickets make them.
void preparaCatalogosInventario(fb::Database& db, const std::vector<LineaInventario>& lineas) {
    TicketPrueba modelo;
    // The model's default lines are cleared so only the articles of these lines are made.
    modelo.lineas.clear();
    for (const auto& l : lineas)
        modelo.lineas.push_back({l.articulo, 1, static_cast<std::int64_t>(l.costoUnitario * 200), l.serie});
    preparaCatalogosTicket(db, modelo);
}

std::int64_t haceDocumentoIN(fb::Database& db, const DocumentoInventario& doc) {
    preparaCatalogosInventario(db, doc.lineas);
    // The catalogues are prepared before this transaction opens; the document is committed only
    // once it is applied.
    fb::Transaction t(db, kEscritura);
    const auto id = EscritorInventario(t, doc).escribe();
    t.commit();
    return id;
}

// Only the article and units of each count line are used; its cost and serial are ignored beyond
// making the catalogues.
std::int64_t haceToma(fb::Database& db, const TomaInventario& toma) {
    preparaCatalogosInventario(db, toma.conteos);
    fb::Transaction t(db, kEscritura);
    const auto id = nuevoId(t);
    fb::Statement q(t);
    q.setSQL("insert into doctos_invfis (docto_invfis_id, almacen_id, folio, fecha, cancelado, aplicado,"
             " usuario_creador, fecha_hora_creacion)"
             " select :id, almacen_id, :f, :d, 'N', 'N', 'PRUEBAS', :d from almacenes where es_predet = 'S'");
    q.param("id").setInt64(id);
    q.param("f").setString(toma.folio);
    q.param("d").setString(kFecha);
    q.exec();
    for (const auto& l : toma.conteos) {
        fb::Statement d(t);
        d.setSQL("insert into doctos_invfis_det (docto_invfis_det_id, docto_invfis_id, clave_articulo, articulo_id,"
                 " unidades) select -1, :id, nombre, articulo_id, :u from articulos where nombre = :a");
        d.param("id").setInt64(id);
        d.param("a").setString(l.articulo);
        d.param("u").setString(texto(l.unidades));
        d.exec();
    }
    t.commit();
    return id;
}

double existencia(fb::Database& db, const std::string& articulo) {
    fb::Transaction t(db, kEscritura);
    fb::Statement q(t);
    q.setSQL("select e.existencia from articulos a, almacenes w,"
             " exival_art(a.articulo_id, w.almacen_id, current_date, 'N') e"
             " where a.nombre = :a and w.es_predet = 'S'");
    q.param("a").setString(articulo);
    q.exec();
    // No row, when the name matches no article or no warehouse is the default, reads as zero
    // stock.
    const double r = q.eof() ? 0 : q.field(0u).asDouble();
    q.close();
    t.commit();
    return r;
}

}  // namespace vx::pruebas
