/*
 * Writes purchase documents and supplier payments straight into a company database with SQL, each
 * in one write transaction committed at its end. A local helper binds string parameters and
 * returns the first column of the first row, which callers use both to check for existing catalog
 * rows and to take ids from returning clauses. The supplier and articles are created only when
 * missing, so repeated calls reuse them.
 */
#include "support/CompraPrueba.h"

#include "db/fb/Sentencia.h"
#include "support/Consultas.h"

namespace vx::pruebas {
namespace {

// Formats a cent amount as units and two decimals, padding a one-digit remainder: 1234 gives
// "12.34", 705 gives "7.05".
std::string importe(std::int64_t centavos) {
    return std::to_string(centavos / 100) + "." + (centavos % 100 < 10 ? "0" : "") + std::to_string(centavos % 100);
}

// Every parameter is bound as a string. The result is 0 when there is no row or the first column
// is null, so 0 also stands for "not found".
std::int64_t ejecuta(fb::Transaction& t, const std::string& sql, const std::vector<std::string>& valores = {}) {
    fb::Statement q(t);
    q.setSQL(sql);
    for (std::size_t i = 0; i < valores.size(); ++i) q.param(i).setString(valores[i]);
    q.exec();
    return q.open() && !q.eof() && !q.field(0u).isNull() ? q.field(0u).asInt64() : 0;
}

std::string articulo(int n) { return "ARTICULO COMPRA " + std::to_string(n); }

// Looks each row up by name before inserting it, so calling it again adds nothing; article n is
// stockable with a last cost of 1.
void catalogos(fb::Transaction& t, int lineas) {
    if (!ejecuta(t, "select proveedor_id from proveedores where nombre = ?", {kProveedorCompra}))
        ejecuta(t, "insert into proveedores (proveedor_id, nombre, estatus) values (-1, ?, 'A')", {kProveedorCompra});
    for (int n = 1; n <= lineas; ++n)
        if (!ejecuta(t, "select articulo_id from articulos where nombre = ?", {articulo(n)}))
            ejecuta(t, "insert into articulos (articulo_id, nombre, es_almacenable, unidad_venta, costo_ultima_compra)"
                       " values (-1, ?, 'S', 'Pieza', 1)",
                    {articulo(n)});
}

}  // namespace

// Creates the supplier and articles 1 to lineas in a committed transaction without writing any
// document.
void preparaCatalogosCompra(fb::Database& db, int lineas) {
    fb::Transaction t(db, kEscritura);
    catalogos(t, lineas);
    t.commit();
}

std::int64_t haceCompra(fb::Database& db, const CompraPrueba& c) {
    fb::Transaction t(db, kEscritura);
    catalogos(t, c.lineas);
    std::int64_t neto = 0;
    // Line n carries n units at the unit price, so 3 lines at 1000 cents give a net of 6000, and
    // VAT rounds half up: (6000·16+50)/100 = 960 cents.
    for (int n = 1; n <= c.lineas; ++n) neto += c.precioCentavos * n;
    const std::int64_t iva = (neto * 16 + 50) / 100;
    const std::string tipo(1, c.tipo);
    // The header takes the supplier by name and the default warehouse; the returned id ties every
    // later row to it.
    const auto id = ejecuta(
        t,
        "insert into doctos_cm (docto_cm_id, tipo_docto, folio, fecha, proveedor_id, folio_prov, almacen_id,"
        " importe_neto, total_impuestos, estatus, aplicado, fecha_hora_creacion)"
        " select -1, ?, ?, '2024-03-01', p.proveedor_id, ?, a.almacen_id, ?, ?, 'N', 'N', '2024-03-01 09:15:00'"
        " from proveedores p, almacenes a where p.nombre = ? and a.es_predet = 'S' returning docto_cm_id",
        {tipo, c.folio, c.folioProveedor, importe(neto), importe(iva), kProveedorCompra});
    const std::string doc = std::to_string(id);
    // Each line's key is "A" plus its position, with n units and n times the unit price as its
    // total, adding up to the net above.
    for (int n = 1; n <= c.lineas; ++n)
        ejecuta(t,
                "insert into doctos_cm_det (docto_cm_det_id, docto_cm_id, clave_articulo, articulo_id, unidades,"
                " precio_unitario, precio_total_neto, posicion) select -1, " + doc +
                    ", 'A' || ?, articulo_id, ?, ?, ?, ? from articulos where nombre = ?",
                {std::to_string(n), std::to_string(n), importe(c.precioCentavos), importe(c.precioCentavos * n),
                 std::to_string(n), articulo(n)});
    ejecuta(t, "insert into doctos_cm_proeve (docto_cm_id, nombre, calle) values (" + doc + ", ?, 'Calle 1')",
            {kProveedorCompra});
    ejecuta(t, "insert into impuestos_doctos_cm (docto_cm_id, impuesto_id, compra_neta, pctje_impuesto, importe_impuesto)"
               " select " + doc + ", impuesto_id, ?, 16, ? from impuestos where nombre = 'IVA 16%'",
            {importe(neto), importe(iva)});
    ejecuta(t, "insert into vencimientos_cargos_cm (docto_cm_id, fecha_vencimiento, pctje_ven) values (" + doc +
                   ", '2024-03-31', 100)");
    ejecuta(t, "insert into cfd_recibidos (cfd_recibido_id, clave_sistema, docto_id, fecha, xml) values (-1, 'CM', " +
                   doc + ", '2024-03-01 09:00:00', ?)",
            {"<cfdi:Comprobante Folio=\"" + c.folioProveedor + "\"/>"});
    ejecuta(t, "insert into archivos_adjuntos (archivo_adjunto_id, nom_tabla, elem_id, file_name, file_size, file_date,"
               " file_stream) values (-1, 'DOCTOS_CM', " + doc + ", ?, 5, '2024-03-01 09:00:00', 'hola')",
            {"factura-" + c.folioProveedor + ".txt"});
    // With a source document, one link row is made and lines are paired by equal posicion, so only
    // source lines at matching positions get detail links.
    if (c.fuente > 0) {
        const std::string fuente = std::to_string(c.fuente);
        const auto liga = ejecuta(t, "insert into doctos_cm_ligas (docto_cm_liga_id, docto_cm_fte_id, docto_cm_dest_id)"
                                     " values (-1, " + fuente + ", " + doc + ") returning docto_cm_liga_id");
        ejecuta(t, "insert into doctos_cm_ligas_det (docto_cm_liga_id, docto_cm_det_fte_id, docto_cm_det_dest_id)"
                   " select " + std::to_string(liga) + ", f.docto_cm_det_id, d.docto_cm_det_id from doctos_cm_det f"
                   " join doctos_cm_det d on d.posicion = f.posicion and d.docto_cm_id = " + doc +
                   " where f.docto_cm_id = " + fuente);
    }
    ejecuta(t, "execute procedure aplica_docto_cm " + doc);
    // Type 'C' gets no inventory document; every other type has one generated here.
    if (c.tipo != 'C')
        ejecuta(t, "execute procedure genera_docto_in_cm " + doc + ", 'P'");
    // Runs after the new document is applied and linked, so the recalculation sees it.
    if (c.fuente > 0) ejecuta(t, "execute procedure recalc_estatus_docto_cm " + std::to_string(c.fuente));
    t.commit();
    return id;
}

// Finds the charge by supplier, internal concept 'C' and folio; with no match the amount line
// points at id 0. The header is inserted unapplied and marked applied only after its amount line
// exists.
std::int64_t pagaCargo(fb::Database& db, const std::string& folioCargo, const std::string& folioPago,
                       std::int64_t importeCentavos) {
    fb::Transaction t(db, kEscritura);
    const auto cargo = ejecuta(t,
                               "select d.docto_cp_id from doctos_cp d join proveedores p on p.proveedor_id = d.proveedor_id"
                               " join conceptos_cp c on c.concepto_cp_id = d.concepto_cp_id"
                               " where p.nombre = ? and c.id_interno = 'C' and d.folio = ?",
                               {kProveedorCompra, folioCargo});
    const auto pago = ejecuta(
        t,
        "insert into doctos_cp (docto_cp_id, concepto_cp_id, folio, naturaleza_concepto, fecha, proveedor_id,"
        " cancelado, aplicado, fecha_hora_creacion) select -1, c.concepto_cp_id, ?, 'R', '2024-03-05', p.proveedor_id,"
        " 'N', 'N', '2024-03-05 12:00:00' from conceptos_cp c, proveedores p where c.id_interno = 'P' and p.nombre = ?"
        " returning docto_cp_id",
        {folioPago, kProveedorCompra});
    ejecuta(t, "insert into importes_doctos_cp (impte_docto_cp_id, docto_cp_id, fecha, cancelado, aplicado, tipo_impte,"
               " docto_cp_acr_id, importe, impuesto) values (-1, " + std::to_string(pago) + ", '2024-03-05', 'N', 'S', 'R', " +
                   std::to_string(cargo) + ", ?, 0)",
            {importe(importeCentavos)});
    ejecuta(t, "update doctos_cp set aplicado = 'S' where docto_cp_id = " + std::to_string(pago));
    t.commit();
    return pago;
}

}  // namespace vx::pruebas
