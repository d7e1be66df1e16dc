/*
 * Tests the stored procedures and rules of a company database, mostly through SQL built as strings
 * and run through helpers inherited from `pruebas::EmpresaCompartida`. The fixture's small methods
 * insert catalog rows and point-of-sale documents. Each returns the id read back from `returning`.
 * The tests then call the apply procedures and check their results. `documentoIn` and
 * `documentoCc` follow `doctos_entre_sis` from a source document to the inventory or receivables
 * document it produced, and flatten that into one `|`-joined string for exact comparison. Later
 * tests keep reusing ids and stock levels built up by earlier statements in the same test, so the
 * expected numbers depend on statement order.
 */
#include <gtest/gtest.h>

#include "erp/EmpresaCompartida.h"

using namespace vx;

namespace {

// Kept as SQL subquery text rather than an id, so every statement that splices it in resolves the
// general warehouse inside the database itself.
const std::string kAlmacen = "(select almacen_id from almacenes where nombre = 'Almacén general')";

// Every helper passes -1 as the primary key and reads the real key back through `returning`. The
// assigned id is what later statements must use.
class ProcedimientosErp : public pruebas::EmpresaCompartida {
protected:
    std::int64_t articulo(const std::string& nombre, double costo) {
        // The item is marked stockable ('S'), so its sales move stock. `costo` becomes the last
        // purchase cost, which later costs outgoing units (3 screws at 2 gives `salidas_costo` 6).
        return entero("insert into articulos (articulo_id, nombre, es_almacenable, costo_ultima_compra)"
                      " values (-1, '" + nombre + "', 'S', " + std::to_string(costo) + ") returning articulo_id");
    }
    std::int64_t cliente(const std::string& nombre) {
        return entero("insert into clientes (cliente_id, nombre) values (-1, '" + nombre + "') returning cliente_id");
    }
    std::int64_t ticket(char tipo, const std::string& folio, std::int64_t cliente, double neto, double impuestos) {
        // The sale date 2024-03-05 and creation time 10:15:00 are fixed, which is why the linked
        // inventory document in the first test ends with exactly that timestamp. `tipo` is 'V' for
        // a sale or 'D' for a return in the tests below.
        return entero(std::string("insert into doctos_pv (docto_pv_id, tipo_docto, folio, fecha, cliente_id,"
                                  " almacen_id, importe_neto, total_impuestos, fecha_hora_creacion) values (-1, '") +
                      tipo + "', '" + folio + "', '2024-03-05', " + std::to_string(cliente) + ", " + kAlmacen + ", " +
                      std::to_string(neto) + ", " + std::to_string(impuestos) +
                      ", '2024-03-05 10:15:00') returning docto_pv_id");
    }
    std::int64_t partida(std::int64_t docto, std::int64_t articulo, double unidades) {
        // Every line is written at position 1, even when a ticket gets two lines.
        return entero("insert into doctos_pv_det (docto_pv_det_id, docto_pv_id, articulo_id, unidades, posicion)"
                      " values (-1, " + std::to_string(docto) + ", " + std::to_string(articulo) + ", " +
                      std::to_string(unidades) + ", 1) returning docto_pv_det_id");
    }
    double existencia(std::int64_t articulo) {
        // Stock is valued as of 2024-12-31, so every movement dated earlier in 2024 in this file
        // is counted.
        return numero("select existencia from exival_art(" + std::to_string(articulo) + ", " + kAlmacen +
                      ", '2024-12-31', 'N')");
    }
    // "concepto id_interno|folio|naturaleza|aplicado|origen" of the inventory
    // document linked to a source document.
    std::string documentoIn(const std::string& sistema, std::int64_t fuente) {
        // The string also ends with the document's creation timestamp. Tests that do not set one
        // compare only the first 16 characters. When no linked document exists the tests expect an
        // empty string.
        return texto("select n.id_interno || '|' || d.folio || '|' || d.naturaleza_concepto || '|' || d.aplicado"
                     " || '|' || d.sistema_origen || '|' || d.fecha_hora_creacion"
                     " from doctos_entre_sis s join doctos_in d on d.docto_in_id = s.docto_dest_id"
                     "  join conceptos_in n on n.concepto_in_id = d.concepto_in_id"
                     " where s.clave_sis_fte = '" + sistema + "' and s.docto_fte_id = " + std::to_string(fuente) +
                     " and s.clave_sis_dest = 'IN'");
    }
    // "concepto id_interno|folio|tipo de importe|importe neto|liga" of the
    // receivables document linked to a source document.
    std::string documentoCc(const std::string& sistema, std::int64_t fuente) {
        // The amount is `importe + impuesto` of the document's import row. The last field is the
        // link's `tipo_docto`, so a charge reads 'C' and a credit 'R'.
        return texto("select n.id_interno || '|' || d.folio || '|' || i.tipo_impte || '|'"
                     " || (i.importe + i.impuesto) || '|' || s.tipo_docto"
                     " from doctos_entre_sis s join doctos_cc d on d.docto_cc_id = s.docto_dest_id"
                     "  join conceptos_cc n on n.concepto_cc_id = d.concepto_cc_id"
                     "  join importes_doctos_cc i on i.docto_cc_id = d.docto_cc_id"
                     " where s.clave_sis_fte = '" + sistema + "' and s.docto_fte_id = " + std::to_string(fuente) +
                     " and s.clave_sis_dest = 'CC'");
    }
    std::string eventual() {
        // Returns the id of the walk-in customer as text. It is spliced straight into procedure
        // calls and turned into a number with `stoll` when used as a ticket's customer.
        return texto("select valor from preferencia_empresa('CLIENTE_EVENTUAL_PV_ID')");
    }
};

}  // namespace

// A walk-in sale to a named customer, then a linked return. Both are expected to produce an
// inventory document and a receivables document.
TEST_F(ProcedimientosErp, UnaVentaDeMostradorMueveExistenciaYCargaAlCliente) {
    const auto tornillo = articulo("Tornillo", 2), martillo = articulo("Martillo", 50);
    const auto venta = ticket('V', "A00000001", cliente("Ana Ruiz"), 100, 16);
    partida(venta, tornillo, 3);
    partida(venta, martillo, 1);
    // The second argument 'S' asks for the other systems to be fed. Compare with the 'N' run in
    // the next test, where no linked documents appear.
    ejecuta("execute procedure aplica_vta_pv " + std::to_string(venta) + ", 'S', 'P', 'S', " + eventual());

    EXPECT_EQ(documentoIn("PV", venta), "M|A00000001|S|S|PV|2024-03-05 10:15:00.0000");
    // Net 100 plus tax 16 gives the charge of 116.00.
    EXPECT_EQ(documentoCc("PV", venta), "f|A00000001|C|116.00|C");
    EXPECT_EQ(texto("select aplicado from doctos_pv where docto_pv_id = " + std::to_string(venta)), "S");
    // Stock starts at zero, so selling 3 screws leaves -3. At cost 2 each, March's outgoing cost
    // is 3 × 2 = 6.
    EXPECT_DOUBLE_EQ(existencia(tornillo), -3);
    EXPECT_DOUBLE_EQ(numero("select salidas_costo from saldos_in where articulo_id = " + std::to_string(tornillo) +
                            " and ano = 2024 and mes = 3"),
                     6);

    // A return linked to the sale brings the units back and credits its charge.
    const auto devolucion = ticket('D', "A00000001", entero("select cliente_id from doctos_pv where docto_pv_id = " +
                                                            std::to_string(venta)),
                                   20, 3.2);
    const auto linea = partida(devolucion, tornillo, 1);
    // The header link ties sale to return. The detail link maps the sale's screw line to `linea`,
    // and only the screw line, so only one unit is returned against that line.
    const auto liga = entero("insert into doctos_pv_ligas (docto_pv_liga_id, docto_pv_fte_id, docto_pv_dest_id)"
                             " values (-1, " + std::to_string(venta) + ", " + std::to_string(devolucion) +
                             ") returning docto_pv_liga_id");
    ejecuta("insert into doctos_pv_ligas_det (docto_pv_liga_id, docto_pv_det_fte_id, docto_pv_det_dest_id)"
            " select " + std::to_string(liga) + ", docto_pv_det_id, " + std::to_string(linea) +
            " from doctos_pv_det where docto_pv_id = " + std::to_string(venta) +
            " and articulo_id = " + std::to_string(tornillo));
    ejecuta("execute procedure aplica_devvta_pv " + std::to_string(devolucion) + ", 'S', 'P', 'S', " + eventual());
    // Run after the return so the sale line's `unidades_dev` is refreshed. The last expectation
    // reads it as 1.
    ejecuta("execute procedure recalc_estatus_docto_pv " + std::to_string(venta));
    EXPECT_EQ(documentoIn("PV", devolucion), "m|A00000001|E|S|PV|2024-03-05 10:15:00.0000");
    // Net 20 plus tax 3.2 gives the credit of 23.20.
    EXPECT_EQ(documentoCc("PV", devolucion), "d|A00000001|R|23.20|R");
    // One screw comes back: -3 + 1 = -2.
    EXPECT_DOUBLE_EQ(existencia(tornillo), -2);
    // Charges count positive and credits negative, across every import row applied against the
    // sale's charge: 116 - 23.20 = 92.80 still owed.
    EXPECT_DOUBLE_EQ(numero("select sum(case when tipo_impte = 'C' then importe + impuesto else -importe - impuesto end)"
                            " from importes_doctos_cc i join doctos_cc d on d.docto_cc_id = i.docto_cc_acr_id"
                            " where d.folio = 'A00000001' and d.naturaleza_concepto = 'C'"),
                     116 - 23.2);
    EXPECT_DOUBLE_EQ(numero("select unidades_dev from doctos_pv_det where docto_pv_id = " + std::to_string(venta) +
                            " and articulo_id = " + std::to_string(tornillo)),
                     1);
}

TEST_F(ProcedimientosErp, SinIntegracionOConClienteEventualSoloMueveExistencia) {
    const auto clavo = articulo("Clavo", 1);
    // Both conditions of the test name hold at once here: the walk-in customer and the 'N'
    // integration flag. Either way no linked document is expected and only stock moves.
    const auto venta = ticket('V', "B00000001", std::stoll(eventual()), 10, 1.6);
    partida(venta, clavo, 4);
    ejecuta("execute procedure aplica_vta_pv " + std::to_string(venta) + ", 'N', 'P', 'S', " + eventual());
    EXPECT_EQ(documentoIn("PV", venta), "");
    EXPECT_EQ(documentoCc("PV", venta), "");
    EXPECT_DOUBLE_EQ(existencia(clavo), -4);
}

TEST_F(ProcedimientosErp, UnDocumentoDeInventarioMueveExistenciaMientrasEstaAplicado) {
    const auto tuerca = articulo("Tuerca", 3);
    // The document is created unapplied ('N') with concept 'Entrada por ajuste' and entry nature
    // 'E'. The 10 units on its line must not count until it is applied.
    const auto docto = entero("insert into doctos_in (docto_in_id, almacen_id, concepto_in_id, folio,"
                              " naturaleza_concepto, fecha, aplicado) select -1, " + kAlmacen +
                              ", concepto_in_id, 'EA0000001', 'E', '2024-03-01', 'N' from conceptos_in"
                              " where nombre = 'Entrada por ajuste' returning docto_in_id");
    const std::string id = std::to_string(docto);
    // The line copies warehouse and concept from its header through the select, so header and line
    // always agree.
    ejecuta("insert into doctos_in_det (docto_in_det_id, docto_in_id, almacen_id, concepto_in_id, articulo_id,"
            " tipo_movto, unidades, costo_total) select -1, docto_in_id, almacen_id, concepto_in_id, " +
            std::to_string(tuerca) + ", 'E', 10, 30 from doctos_in where docto_in_id = " + id);
    EXPECT_DOUBLE_EQ(existencia(tuerca), 0);

    // Each step runs in order against the same document, and the expected stock is the level after
    // that step: applying adds 10, raising the line to 12 units replaces the 10, and cancelling
    // removes all 12, leaving 0.
    const std::pair<const char*, double> pasos[] = {
        {"update doctos_in set aplicado = 'S' where docto_in_id = ", 10},
        {"update doctos_in_det set unidades = 12, costo_total = 36 where docto_in_id = ", 12},
        {"update doctos_in set cancelado = 'S' where docto_in_id = ", 0},
    };
    for (const auto& [sql, esperada] : pasos) {
        ejecuta(sql + id);
        EXPECT_DOUBLE_EQ(existencia(tuerca), esperada) << sql;
    }
    // Undoing a cancellation is refused. The check only requires that the error text contains
    // `EX_DESCANCELANDO`.
    EXPECT_NE(errorDe("update doctos_in set cancelado = 'N' where docto_in_id = " + id).find("EX_DESCANCELANDO"),
              std::string::npos);

    // An applied document that is deleted takes its movement back.
    const auto venta = ticket('V', "C00000001", std::stoll(eventual()), 10, 0);
    partida(venta, tuerca, 5);
    // Here the fourth argument is 'N' instead of 'S', and an inventory document is still created,
    // since the delete below finds it through `doctos_entre_sis`.
    ejecuta("execute procedure aplica_vta_pv " + std::to_string(venta) + ", 'S', 'P', 'N', " + eventual());
    EXPECT_DOUBLE_EQ(existencia(tuerca), -5);
    // The linked inventory document is found by its source sale and deleted directly. Stock
    // returns from -5 to 0.
    ejecuta("delete from doctos_in where docto_in_id = (select docto_dest_id from doctos_entre_sis"
            " where clave_sis_fte = 'PV' and docto_fte_id = " + std::to_string(venta) + ")");
    EXPECT_DOUBLE_EQ(existencia(tuerca), 0);
}

// Sales invoices, purchases and receipts each produce linked inventory and payable or receivable
// documents when applied.
TEST_F(ProcedimientosErp, VentasYComprasGeneranSusDocumentosLigados) {
    const auto taladro = articulo("Taladro", 400);
    const auto ana = cliente("Ana Ruiz");
    const auto factura = entero("insert into doctos_ve (docto_ve_id, tipo_docto, folio, fecha, cliente_id, almacen_id,"
                                " importe_neto, total_impuestos) values (-1, 'F', 'F00000007', '2024-04-02', " +
                                std::to_string(ana) + ", " + kAlmacen + ", 1000, 160) returning docto_ve_id");
    ejecuta("insert into doctos_ve_det (docto_ve_det_id, docto_ve_id, articulo_id, unidades) values (-1, " +
            std::to_string(factura) + ", " + std::to_string(taladro) + ", 2)");
    ejecuta("execute procedure aplica_docto_ve " + std::to_string(factura));
    // The first 16 characters cover concept, folio, nature and applied flag. The origin and
    // timestamp that follow are not compared.
    EXPECT_EQ(documentoIn("VE", factura).substr(0, 16), "V|F00000007|S|S|");
    // Net 1000 plus tax 160 gives 1160.00.
    EXPECT_EQ(documentoCc("VE", factura), "F|F00000007|C|1160.00|C");

    const auto proveedor = entero("insert into proveedores (proveedor_id, nombre) values (-1, 'Herramientas SA')"
                                  " returning proveedor_id");
    // Builds a purchase document of type `tipo` with one line of 10 drills at 300, net 3000, for
    // the same supplier and warehouse. It returns the new document id.
    auto compra = [&](char tipo, const std::string& folio) {
        const auto id = entero(std::string("insert into doctos_cm (docto_cm_id, tipo_docto, folio, fecha,"
                                           " proveedor_id, almacen_id, importe_neto) values (-1, '") +
                               tipo + "', '" + folio + "', '2024-04-01', " + std::to_string(proveedor) + ", " +
                               kAlmacen + ", 3000) returning docto_cm_id");
        ejecuta("insert into doctos_cm_det (docto_cm_det_id, docto_cm_id, articulo_id, unidades, precio_unitario)"
                " values (-1, " + std::to_string(id) + ", " + std::to_string(taladro) + ", 10, 300)");
        return id;
    };
    const auto laCompra = compra('C', "C00000001");
    ejecuta("execute procedure aplica_docto_cm " + std::to_string(laCompra));
    EXPECT_EQ(documentoIn("CM", laCompra).substr(0, 16), "C|C00000001|E|S|");
    // The payable document has no `clave_sis_dest` filter; it is found only through the purchase
    // link. Its amount is the 3000 net.
    EXPECT_EQ(texto("select n.id_interno || '|' || d.folio || '|' || (i.importe + i.impuesto)"
                    " from doctos_entre_sis s join doctos_cp d on d.docto_cp_id = s.docto_dest_id"
                    "  join conceptos_cp n on n.concepto_cp_id = d.concepto_cp_id"
                    "  join importes_doctos_cp i on i.docto_cp_id = d.docto_cp_id"
                    " where s.clave_sis_fte = 'CM' and s.docto_fte_id = " + std::to_string(laCompra)),
              "C|C00000001|3000.00");

    const auto recepcion = compra('R', "R00000001");
    // Applying a receipt ('R') creates no inventory document by itself. It appears only after
    // `genera_docto_in_cm` is called with concept 'P'.
    ejecuta("execute procedure aplica_docto_cm " + std::to_string(recepcion));
    EXPECT_EQ(documentoIn("CM", recepcion), "");
    ejecuta("execute procedure genera_docto_in_cm " + std::to_string(recepcion) + ", 'P'");
    EXPECT_EQ(documentoIn("CM", recepcion).substr(0, 16), "P|R00000001|E|S|");
    // Purchase 10 plus receipt 10 minus the 2 invoiced gives 18.
    EXPECT_DOUBLE_EQ(existencia(taladro), 10 + 10 - 2);
    // Only the invoice is an outgoing movement in April 2024, so outgoing units are 2.
    EXPECT_DOUBLE_EQ(numero("select salidas_unidades from calc_acums_artalm(" + std::to_string(taladro) + ", " +
                            kAlmacen + ", '2024-04-01', '2024-04-30')"),
                     2);
}

TEST_F(ProcedimientosErp, CobrosConBancoYFoliosInternos) {
    // A receipt of concept 'P' is inserted directly with folio CB0000050, with the lowest customer
    // id and whatever bank account the cross join yields.
    const auto cobro = entero("insert into doctos_cc (docto_cc_id, concepto_cc_id, folio, naturaleza_concepto,"
                              " fecha, cliente_id, cuenta_ban_id) select -1, c.concepto_cc_id, 'CB0000050', 'R',"
                              " '2024-05-01', (select min(cliente_id) from clientes), b.cuenta_ban_id"
                              " from conceptos_cc c, cuentas_bancarias b where c.id_interno = 'P'"
                              " returning docto_cc_id");
    ejecuta("insert into importes_doctos_cc (impte_docto_cc_id, docto_cc_id, tipo_impte, importe) values (-1, " +
            std::to_string(cobro) + ", 'R', 250)");
    // Generates the bank document for the receipt. The same id must come back when looking the
    // movement up from the receipt.
    const auto ba = entero("select docto_ba_id from genera_docto_ba_cc(" + std::to_string(cobro) +
                           ", 'N', (select concepto_ba_id from conceptos_ba where nombre = 'Depósito'), 'S')");
    EXPECT_EQ(entero("select docto_ba_id from get_movban_docto_cc(" + std::to_string(cobro) + ", 'N')"), ba);
    EXPECT_DOUBLE_EQ(numero("select importe from doctos_ba where docto_ba_id = " + std::to_string(ba)), 250);
    // The bank movement must also have produced an accounting document with a positive id.
    EXPECT_GT(entero("select docto_co_id from get_poliza_movto_ba(" + std::to_string(ba) + ")"), 0);

    // The counter starts at CB0000001 even though CB0000050 already exists, so inserting a folio
    // directly does not advance it. Each read takes the next folio, and `sig_folio` then holds the
    // one after the last issued.
    EXPECT_EQ(texto("select folio from gen_folio_cobros_ventas"), "CB0000001");
    EXPECT_EQ(texto("select folio from gen_folio_cobros_ventas"), "CB0000002");
    EXPECT_EQ(texto("select sig_folio from conceptos_cc where id_interno = 'P'"), "CB0000003");
}

// Each case prepares rows, runs one statement that must fail, and checks the failure text for a
// named exception.
TEST_F(ProcedimientosErp, LasReglasDelErpLevantanSusExcepciones) {
    struct Caso {
        const char* nombre;
        std::vector<std::string> preparacion;
        std::string falla;
        const char* excepcion;
    };
    // Subquery text that finds the 100 charge created by `conCargo`, so it can be spliced into
    // later statements by folio.
    const std::string cargo = "(select docto_cc_id from doctos_cc where folio = 'CG0000009')";
    // Shared preparation: a charge with folio CG0000009 and one import row of 100 applied to
    // itself.
    const std::vector<std::string> conCargo = {
        "insert into doctos_cc (docto_cc_id, concepto_cc_id, folio, naturaleza_concepto, fecha, cliente_id)"
        " select -1, concepto_cc_id, 'CG0000009', 'C', current_date, (select min(cliente_id) from clientes)"
        " from conceptos_cc where nombre = 'Cargo'",
        "insert into importes_doctos_cc (impte_docto_cc_id, docto_cc_id, tipo_impte, docto_cc_acr_id, importe)"
        " select -1, docto_cc_id, 'C', docto_cc_id, 100 from doctos_cc where folio = 'CG0000009'"};
    // Takes both lists by value, so `conCargo` is copied and never changed by appending.
    auto mas = [](std::vector<std::string> a, std::vector<std::string> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The first case credits 100.5 against a charge of 100, 0.5 more than its balance. In the
    // third case the same charge goes into a second deposit.
    const Caso casos[] = {
        {"crédito mayor que el saldo del cargo",
         mas(conCargo, {"insert into doctos_cc (docto_cc_id, concepto_cc_id, folio, naturaleza_concepto, fecha,"
                        " cliente_id) select -1, concepto_cc_id, 'CB0000009', 'R', current_date,"
                        " (select min(cliente_id) from clientes) from conceptos_cc where id_interno = 'P'"}),
         "insert into importes_doctos_cc (impte_docto_cc_id, docto_cc_id, tipo_impte, docto_cc_acr_id, importe)"
         " select -1, docto_cc_id, 'R', " + cargo + ", 100.5 from doctos_cc where folio = 'CB0000009'",
         "EX_SALDO_CARGO_EXCEDIDO"},
        {"cobro depositado que se elimina",
         mas(conCargo, {"insert into depositos_cc (deposito_cc_id, cuenta_ban_id, fecha, fecha_hora_creacion)"
                        " select -1, cuenta_ban_id, current_date, current_timestamp from cuentas_bancarias",
                        "insert into depositos_cc_det (deposito_cc_det_id, deposito_cc_id, docto_cc_id)"
                        " select -1, max(deposito_cc_id), " + cargo + " from depositos_cc"}),
         "delete from doctos_cc where folio = 'CG0000009'", "EX_ELIMINACION_PROHIBIDA"},
        {"cobro en dos depósitos",
         mas(conCargo, {"insert into depositos_cc (deposito_cc_id, cuenta_ban_id, fecha, fecha_hora_creacion)"
                        " select -1, cuenta_ban_id, current_date, current_timestamp from cuentas_bancarias",
                        "insert into depositos_cc_det (deposito_cc_det_id, deposito_cc_id, docto_cc_id)"
                        " select -1, max(deposito_cc_id), " + cargo + " from depositos_cc"}),
         "insert into depositos_cc_det (deposito_cc_det_id, deposito_cc_id, docto_cc_id)"
         " select -1, max(deposito_cc_id), " + cargo + " from depositos_cc",
         "EX_ALTA_PROHIBIDA"},
        {"anticipo sin saldo",
         {"insert into anticipos_cc (anticipo_cc_id, cliente_id, fecha, folio) select -1, min(cliente_id),"
          " current_date, 'AN0000001' from clientes",
          "insert into usos_anticipos_cc (anticipo_cc_id, tipo_uso, importe) select anticipo_cc_id, 'A', 50"
          " from anticipos_cc where folio = 'AN0000001'"},
         "insert into usos_anticipos_cc (anticipo_cc_id, tipo_uso, importe) select anticipo_cc_id, 'U', 60"
         " from anticipos_cc where folio = 'AN0000001'",
         "EX_ANTICIPO_INSUFICIENTE"},
        {"folio fiscal usado por otro documento",
         {"insert into folios_fiscales (folios_fiscales_id, serie, folio_ini, folio_fin) values (-1, 'A', 1, 999)",
          "insert into usos_folios_fiscales (uso_folio_id, folios_fiscales_id, folio, sistema, docto_id)"
          " select -1, folios_fiscales_id, 5, 'VE', 1 from folios_fiscales where serie = 'A'"},
         "insert into usos_folios_fiscales (uso_folio_id, folios_fiscales_id, folio, sistema, docto_id)"
         " select -1, folios_fiscales_id, 5, 'PV', 2 from folios_fiscales where serie = 'A'",
         "EX_LLAVE_DUPLICADA"},
        {"factura de mostrador con el folio de una de ventas",
         {"insert into doctos_ve (docto_ve_id, tipo_docto, folio, fecha, cliente_id) select -1, 'F', 'FA0000001',"
          " current_date, min(cliente_id) from clientes"},
         "insert into doctos_pv (docto_pv_id, tipo_docto, folio, fecha) values (-1, 'F', 'FA0000001', current_date)",
         "EX_LLAVE_DUPLICADA"},
        {"cambiar el artículo de una partida de inventario",
         {"insert into articulos (articulo_id, nombre) values (-1, 'Uno')",
          "insert into articulos (articulo_id, nombre) values (-1, 'Dos')",
          "insert into doctos_in (docto_in_id, almacen_id, concepto_in_id, folio, naturaleza_concepto, fecha)"
          " select -1, " + kAlmacen + ", min(concepto_in_id), 'EA0000077', 'E', current_date from conceptos_in",
          "insert into doctos_in_det (docto_in_det_id, docto_in_id, almacen_id, concepto_in_id, articulo_id,"
          " tipo_movto, unidades) select -1, docto_in_id, almacen_id, concepto_in_id,"
          " (select articulo_id from articulos where nombre = 'Uno'), 'E', 1 from doctos_in where folio = 'EA0000077'"},
         "update doctos_in_det set articulo_id = (select articulo_id from articulos where nombre = 'Dos')",
         "EX_MODIFICACION_PROHIBIDA"},
        {"eliminar un artículo con lotes",
         {"insert into articulos (articulo_id, nombre) values (-1, 'Con lotes')",
          "insert into articulos_discretos (art_discreto_id, articulo_id, clave) select -1, articulo_id, 'L-1'"
          " from articulos where nombre = 'Con lotes'"},
         "delete from articulos where nombre = 'Con lotes'", "EX_FOREIGN_KEY_VIOLATION"},
    };
    for (const auto& c : casos) {
        // The savepoint and the rollback after each case keep its preparation out of the next
        // case. Without them, the CG0000009 charge of the first case would still exist when the
        // next case inserts it again.
        ejecuta("savepoint caso");
        for (const auto& sql : c.preparacion) ejecuta(sql);
        // `errorDe` runs the failing statement and yields its error text. The assertion prints the
        // case name and the full text when the exception name is missing.
        const std::string error = errorDe(c.falla);
        EXPECT_NE(error.find(c.excepcion), std::string::npos) << c.nombre << ": " << error;
        ejecuta("rollback to savepoint caso");
    }
}
