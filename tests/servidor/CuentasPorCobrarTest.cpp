// Receivables through head office: a charge made at one branch and a
// payment made against it at the other (the client shared by name) end up
// at all three companies, the payment's import row pointing at the right
// charge and the balances agreeing; a link cut during the passes leaves
// every payment applied exactly once.
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <random>

#include "servidor/Hub.h"
#include "support/Consultas.h"
#include "support/DocumentoCCPrueba.h"
#include "support/ProxyCorte.h"
#include "support/TicketPrueba.h"

using namespace vx;
using namespace vx::pruebas;
using namespace std::chrono_literals;

namespace {

// The balance of a charge: its own rows less the live credits that pay it.
std::string saldo(EmpresaPrueba& e, const std::string& folio) {
    return en(e, "select sum(case when i.tipo_impte = 'C' then i.importe + i.impuesto else -(i.importe + i.impuesto) end)"
                 " from importes_doctos_cc i join doctos_cc d on d.docto_cc_id = i.docto_cc_acr_id"
                 " where d.folio = '" + folio + "' and i.cancelado = 'N'");
}

// A receivables document by business keys: its import rows with the folio
// of the document each pays, and the balance of what points at it.
std::string retrato(EmpresaPrueba& e, const std::string& folio) {
    const std::string d = "(select docto_cc_id from doctos_cc where folio = '" + folio + "')";
    return en(e, "select n.nombre, c.cancelado, l.nombre from doctos_cc c join conceptos_cc n on n.concepto_cc_id ="
                 " c.concepto_cc_id join clientes l on l.cliente_id = c.cliente_id where c.docto_cc_id = " + d) +
           "\n" +
           en(e, "select i.tipo_impte, i.importe, i.impuesto, i.cancelado, a.folio from importes_doctos_cc i"
                 " left join doctos_cc a on a.docto_cc_id = i.docto_cc_acr_id where i.docto_cc_id = " + d +
                 " order by 1, 2") +
           "\n" + saldo(e, folio);
}

int documentos(EmpresaPrueba& e, const std::string& folio) {
    return std::stoi(en(e, "select count(*) from doctos_cc where folio = '" + folio + "'"));
}

DocumentoCCPrueba cargo(const std::string& folio) {
    DocumentoCCPrueba d;
    d.folio = folio;
    return d;
}

DocumentoCCPrueba cobro(const std::string& folio, const std::string& paga, double importe) {
    DocumentoCCPrueba d;
    d.concepto = "Cobro";
    d.folio = folio;
    d.importe = importe;
    d.impuesto = importe * 0.16;
    d.cargoFolio = paga;
    return d;
}

class CuentasPorCobrar : public ::testing::Test {
protected:
    void SetUp() override {
        for (EmpresaPrueba* e : {&hub.oficina, &hub.norte, &hub.sur}) preparaCatalogosTicket(e->db());
    }

    Hub hub;
};

}  // namespace

TEST_F(CuentasPorCobrar, UnCargoDelNorteYSuCobroDelSurCuadranEnLasTres) {
    haceDocumentoCC(hub.norte.db(), cargo("CG0000001"));
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return documentos(hub.oficina, "CG0000001") == 1; }));
    ASSERT_TRUE(hub.replica(hub.sur, [&] { return documentos(hub.sur, "CG0000001") == 1; }));
    EXPECT_EQ(retrato(hub.sur, "CG0000001"), retrato(hub.norte, "CG0000001"));

    haceDocumentoCC(hub.sur.db(), cobro("CB0000001", "CG0000001", 300));
    ASSERT_TRUE(hub.replica(hub.sur, [&] { return saldo(hub.oficina, "CG0000001") == "812"; }));
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return saldo(hub.norte, "CG0000001") == "812"; }));
    for (const char* folio : {"CG0000001", "CB0000001"}) {
        EXPECT_EQ(retrato(hub.oficina, folio), retrato(hub.sur, folio)) << folio;
        EXPECT_EQ(retrato(hub.norte, folio), retrato(hub.sur, folio)) << folio;
    }
}

// The link cut at random bytes of passes that carry payments: once it is
// back, each payment is at head office once and the charge's balance counts
// each exactly once.
TEST_F(CuentasPorCobrar, CadaCobroLlegaUnaVezAunqueElEnlaceSeCorte) {
    ProxyCorte proxy(std::stoi(hub.puertoServidor()));
    haceDocumentoCC(hub.norte.db(), cargo("CG0000100"));
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return documentos(hub.oficina, "CG0000100") == 1; }, proxy.puerto()));
    haceDocumentoCC(hub.norte.db(), cobro("CB0000099", "CG0000100", 10));
    hub.pasada(hub.norte, 2, proxy.puerto());
    const std::size_t largo = proxy.relevados();
    ASSERT_GT(largo, 1000u);

    std::mt19937 azar(20261214);
    std::uniform_int_distribution<std::size_t> byte(0, largo);
    constexpr int kCortes = 8;
    int cortados = 0;
    for (int i = 1; i <= kCortes; ++i) {
        char folio[16];
        std::snprintf(folio, sizeof folio, "CB%07d", i);
        haceDocumentoCC(hub.norte.db(), cobro(folio, "CG0000100", 10));
        proxy.cortaEn(byte(azar));
        hub.pasada(hub.norte, 1, proxy.puerto());
        cortados += proxy.corto();
        proxy.cortaEn(std::nullopt);
        ASSERT_TRUE(hub.replica(hub.norte, [&] { return documentos(hub.oficina, folio) == 1; }, proxy.puerto())) << i;
    }
    EXPECT_GT(cortados, kCortes / 2) << "most passes were really cut";
    hub.pasada(hub.norte, 1, proxy.puerto());
    EXPECT_EQ(retrato(hub.oficina, "CG0000100"), retrato(hub.norte, "CG0000100"));
    EXPECT_EQ(saldo(hub.oficina, "CG0000100"), saldo(hub.norte, "CG0000100"));
    EXPECT_EQ(en(hub.oficina, "select count(*) from importes_doctos_cc i join doctos_cc d on d.docto_cc_id = i.docto_cc_id"
                              " where d.folio starting with 'CB'"),
              std::to_string(kCortes + 1));
}
