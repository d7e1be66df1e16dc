// The test fixture's tickets leave what the ERP's cash register leaves: the
// document with its detail, and the inventory and receivables documents its
// apply procedure produces, linked to it.
#include <gtest/gtest.h>

#include "support/Consultas.h"
#include "support/EmpresaPrueba.h"
#include "support/TicketPrueba.h"

namespace vx::pruebas {
namespace {

// Builds one sale ticket on a company set up at the ERP level, changing only the folio from the
// fixture's defaults, then reads back through SQL what applying it left; each expectation compares
// one row's values joined with commas.
TEST(TicketPrueba, UnaVentaQuedaAplicadaConSusDocumentosLigados) {
    EmpresaPrueba e(NivelEmpresa::Erp);
    TicketPrueba ticket;
    ticket.folio = "B00000007";
    const auto id = haceTicket(e.db(), ticket);
    const auto docto = std::to_string(id);

    // The header is a sale of type 'V' with net amount 2212.5 and taxes 354, and 'S' in aplicado
    // shows the apply step ran.
    EXPECT_EQ(filas(e.db(), "select tipo_docto, folio, importe_neto, total_impuestos, aplicado from doctos_pv"
                            " where docto_pv_id = " + docto),
              "V,B00000007,2212.5,354,S");
    // There are two payments, and their sum equals net plus taxes: 2212.5 + 354 = 2566.5.
    EXPECT_EQ(filas(e.db(), "select count(*), sum(importe) from doctos_pv_cobros where docto_pv_id = " + docto),
              "2,2566.5");
    // The join through doctos_pv_cobros limits the reference to this ticket's payments; the
    // reference is the folio with an AUT- prefix.
    EXPECT_EQ(filas(e.db(), "select r.referencia from doctos_pv_cobros_refer r join doctos_pv_cobros c"
                            " on c.docto_pv_cobro_id = r.docto_pv_cobro_id where c.docto_pv_id = " + docto),
              "AUT-B00000007");
    // Walks from the detail line to its discrete breakdown and then to the article, so serial
    // SER-0001 is tied to this ticket's line.
    EXPECT_EQ(filas(e.db(), "select a.clave from desglose_en_discretos_pv d join doctos_pv_det p"
                            " on p.docto_pv_det_id = d.docto_pv_det_id join articulos_discretos a"
                            " on a.art_discreto_id = d.art_discreto_id where p.docto_pv_id = " + docto),
              "SER-0001");
    EXPECT_EQ(filas(e.db(), "select count(*) from impuestos_doctos_pv_det where docto_pv_id = " + docto), "3");
    // The fiscal folio use under system 'PV' records folio 1 and a UUID built from the ticket's
    // folio.
    EXPECT_EQ(filas(e.db(), "select folio, uuid from usos_folios_fiscales where sistema = 'PV' and docto_id = " + docto),
              "1,UUID-B00000007");
    // The inventory exit 'M' and the client's charge 'f' carry the ticket's folio and are linked to it.
    EXPECT_EQ(filas(e.db(), "select s.clave_sis_dest, c.id_interno, d.folio, (select count(*) from doctos_in_det x"
                            " where x.docto_in_id = d.docto_in_id) from doctos_entre_sis s"
                            " join doctos_in d on d.docto_in_id = s.docto_dest_id"
                            " join conceptos_in c on c.concepto_in_id = d.concepto_in_id"
                            " where s.clave_sis_fte = 'PV' and s.clave_sis_dest = 'IN' and s.docto_fte_id = " + docto),
              "IN,M,B00000007,3");
    // The receivables document is reached through the same cross-system link table with
    // destination 'CC' and carries concept 'f'.
    EXPECT_EQ(filas(e.db(), "select c.id_interno, d.folio from doctos_entre_sis s"
                            " join doctos_cc d on d.docto_cc_id = s.docto_dest_id"
                            " join conceptos_cc c on c.concepto_cc_id = d.concepto_cc_id"
                            " where s.clave_sis_fte = 'PV' and s.clave_sis_dest = 'CC' and s.docto_fte_id = " + docto),
              "f,B00000007");
}

// A return of type 'D' points at an earlier default sale through devuelve, has fiscal folio 0 and
// returns one unit of a single line.
TEST(TicketPrueba, UnaDevolucionSeLigaALaVentaYLaAcredita) {
    EmpresaPrueba e(NivelEmpresa::Erp);
    const auto venta = haceTicket(e.db(), TicketPrueba{});
    TicketPrueba devolucion;
    devolucion.tipo = 'D';
    devolucion.folio = "A00000002";
    devolucion.folioFiscal = 0;
    devolucion.devuelve = venta;
    devolucion.lineas = {{"Martillo de pruebas", 1, 15050, ""}};
    const auto id = haceTicket(e.db(), devolucion);

    // One link row runs from the sale, as source, to the return, as destination.
    EXPECT_EQ(filas(e.db(), "select count(*) from doctos_pv_ligas where docto_pv_fte_id = " + std::to_string(venta) +
                                " and docto_pv_dest_id = " + std::to_string(id)),
              "1");
    // The returned unit is counted on the sale's first detail line.
    EXPECT_EQ(filas(e.db(), "select unidades_dev from doctos_pv_det where posicion = 1 and docto_pv_id = " +
                                std::to_string(venta)),
              "1");
    // The return's inventory document uses concept 'm', lower case where the sale's exit uses 'M',
    // and carries the return's folio.
    EXPECT_EQ(filas(e.db(), "select c.id_interno, d.folio from doctos_entre_sis s"
                            " join doctos_in d on d.docto_in_id = s.docto_dest_id"
                            " join conceptos_in c on c.concepto_in_id = d.concepto_in_id"
                            " where s.clave_sis_fte = 'PV' and s.docto_fte_id = " + std::to_string(id)),
              "m,A00000002");
}

}  // namespace
}  // namespace vx::pruebas
