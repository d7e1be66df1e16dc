// Sales documents through head office, with three companies: an invoice
// made at a branch from a point-of-sale ticket reaches head office with its
// links; returns, delivery notes,
// cancellations and deletions follow; a certified invoice at head office is
// never overwritten by a branch's uncertified change (both logs say why);
// a link cut at any byte leaves every invoice applied exactly once, whole.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <random>

#include "servidor/Hub.h"
#include "support/Consultas.h"
#include "support/ProxyCorte.h"
#include "support/TicketPrueba.h"

using namespace vx;
using namespace vx::pruebas;
using namespace std::chrono_literals;

namespace {

int documentos(EmpresaPrueba& e, const std::string& tipo, const std::string& folio) {
    return std::stoi(filas(e.db(), "select count(*) from doctos_ve where tipo_docto = '" + tipo + "' and folio = '" + folio + "'"));
}

DocumentoVentaPrueba venta(const std::string& folio, char tipo = 'F', std::int64_t folioFiscal = 0) {
    DocumentoVentaPrueba d;
    d.tipo = tipo;
    d.folio = folio;
    d.folioFiscal = folioFiscal;
    return d;
}

class DocumentosVentas : public ::testing::Test {
protected:
    void SetUp() override {
        for (EmpresaPrueba* e : {&hub.oficina, &hub.norte, &hub.sur}) preparaCatalogosTicket(e->db());
    }

    Hub hub;
};

}  // namespace

// Branch → head office: the invoice of a ticket, whole, with its link to the
// ticket and what the ERP's apply regenerates.
TEST_F(DocumentosVentas, UnaFacturaDeUnTicketCruzaLaOficinaConSusLigas) {
    TicketPrueba ticket;
    ticket.folio = "N00000101";
    ticket.folioFiscal = 0;
    DocumentoVentaPrueba f = venta("F00000101", 'F', 1101);
    f.ticket = haceTicket(hub.norte.db(), ticket);
    haceDocumentoVenta(hub.norte.db(), f);
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return documentos(hub.oficina, "F", f.folio) == 1; }));
    const auto enNorte = retratoVenta(hub.norte.db(), "F", f.folio);
    EXPECT_EQ(retratoVenta(hub.oficina.db(), "F", f.folio), enNorte);
    EXPECT_NE(std::find(enNorte.begin(), enNorte.end(), "ticket TIPO_DOCTO=V FOLIO=N00000101 LIGA=F"), enNorte.end());
}

// A return and a delivery note arrive linked; the invoice's cancellation
// removes what it produced; the deleted delivery note goes.
TEST_F(DocumentosVentas, DevolucionRemisionCancelacionYBorrado) {
    const auto idFactura = haceDocumentoVenta(hub.norte.db(), venta("F00000201", 'F', 1201));
    DocumentoVentaPrueba devolucion = venta("D00000201", 'D');
    devolucion.viene = idFactura;
    devolucion.lineas.resize(1);
    haceDocumentoVenta(hub.norte.db(), devolucion);
    const auto idRemision = haceDocumentoVenta(hub.norte.db(), venta("R00000201", 'R'));
    // Another invoice, with no return crediting it, to be cancelled.
    const auto idCancelada = haceDocumentoVenta(hub.norte.db(), venta("F00000202", 'F', 1202));
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return documentos(hub.oficina, "R", "R00000201") == 1; }));
    for (const auto& [tipo, folio] : std::vector<std::pair<std::string, std::string>>{
             {"F", "F00000201"}, {"D", "D00000201"}, {"R", "R00000201"}})
        EXPECT_EQ(retratoVenta(hub.oficina.db(), tipo, folio), retratoVenta(hub.norte.db(), tipo, folio)) << tipo;

    ejecuta(hub.norte.db(), "update doctos_ve set estatus = 'C' where docto_ve_id = " + std::to_string(idCancelada));
    ASSERT_TRUE(hub.replica(hub.norte, [&] {
        return filas(hub.oficina.db(), "select estatus from doctos_ve where tipo_docto = 'F' and folio = 'F00000202'") == "C";
    }));
    EXPECT_EQ(filas(hub.oficina.db(), "select count(*) from doctos_in where folio = 'F00000202'"), "0");
    EXPECT_EQ(filas(hub.oficina.db(), "select count(*) from doctos_cc where folio = 'F00000202'"), "0");

    ejecuta(hub.norte.db(), "delete from doctos_ve where docto_ve_id = " + std::to_string(idRemision));
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return documentos(hub.oficina, "R", "R00000201") == 0; }));
    EXPECT_EQ(filas(hub.oficina.db(), "select count(*) from doctos_in where folio = 'R00000201'"), "0");
}

// Head office certified the invoice; the branch changes its copy, still
// uncertified: head office keeps its own and both logs say why.
TEST_F(DocumentosVentas, LaFacturaTimbradaEnLaOficinaNoSeSobrescribe) {
    const auto id = haceDocumentoVenta(hub.norte.db(), venta("F00000301", 'F', 1301));
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return documentos(hub.oficina, "F", "F00000301") == 1; }));
    // Certified at head office only (its change not queued for the branches).
    ejecuta(hub.oficina.db(), "update doctos_ve set cfdi_certificado = 'S' where folio = 'F00000301'");
    ejecuta(hub.oficina.db(), "delete from orb_sync_id where tabla_id = 1014");
    const auto antes = retratoVenta(hub.oficina.db(), "F", "F00000301");

    ejecuta(hub.norte.db(), "update doctos_ve_det set unidades = 7 where posicion = 1 and docto_ve_id = " + std::to_string(id));
    ejecuta(hub.norte.db(), "update doctos_ve set aplicado = 'N' where docto_ve_id = " + std::to_string(id));
    ejecuta(hub.norte.db(), "update doctos_ve set aplicado = 'S' where docto_ve_id = " + std::to_string(id));
    const std::string motivo = "<> El documento [Factura: F301] está timbrado, se ignoran los cambios.";
    BitacoraMemoria log;
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return log.contiene(motivo); }, {}, &log));
    EXPECT_TRUE(hub.logServidor.contiene(motivo));
    EXPECT_EQ(retratoVenta(hub.oficina.db(), "F", "F00000301"), antes);
}

// The link cut at random bytes of passes that carry invoices: once it is
// back, every invoice is at head office exactly once and whole.
TEST_F(DocumentosVentas, CadaFacturaLlegaUnaVezYEnteraAunqueElEnlaceSeCorte) {
    ProxyCorte proxy(std::stoi(hub.puertoServidor()));
    haceDocumentoVenta(hub.norte.db(), venta("K00000000", 'F', 1400));
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return documentos(hub.oficina, "F", "K00000000") == 1; }, proxy.puerto()));
    haceDocumentoVenta(hub.norte.db(), venta("K00000099", 'F', 1499));
    hub.pasada(hub.norte, 2, proxy.puerto());
    const std::size_t largo = proxy.relevados();
    ASSERT_GT(largo, 1000u);

    std::mt19937 azar(20261214);
    std::uniform_int_distribution<std::size_t> byte(0, largo);
    constexpr int kCortes = 10;
    int cortados = 0;
    for (int i = 1; i <= kCortes; ++i) {
        char folio[16];
        std::snprintf(folio, sizeof folio, "K%08d", i);
        haceDocumentoVenta(hub.norte.db(), venta(folio, 'F', 1400 + i));
        proxy.cortaEn(byte(azar));
        hub.pasada(hub.norte, 1, proxy.puerto());
        cortados += proxy.corto();
        proxy.cortaEn(std::nullopt);
        ASSERT_TRUE(hub.replica(hub.norte, [&] { return documentos(hub.oficina, "F", folio) == 1; }, proxy.puerto())) << i;
        EXPECT_EQ(retratoVenta(hub.oficina.db(), "F", folio), retratoVenta(hub.norte.db(), "F", folio)) << i;
    }
    EXPECT_GT(cortados, kCortes / 2) << "most passes were really cut";
    hub.pasada(hub.norte, 1, proxy.puerto());
    EXPECT_EQ(filas(hub.oficina.db(), "select count(*) from (select folio from doctos_ve group by tipo_docto, folio"
                                      " having count(*) > 1)"),
              "0");
    EXPECT_EQ(filas(hub.oficina.db(), "select count(*) from (select folio from doctos_in group by concepto_in_id, folio"
                                      " having count(*) > 1)"),
              "0");
    EXPECT_EQ(filas(hub.norte.db(), "select max_vexlor from orb_sync_tmax where sucursal_id = 2 and tabla_id = 1014"),
              filas(hub.norte.db(), "select max(vexlor_orden) from orb_sync_id where tabla_id = 1014"));
}
