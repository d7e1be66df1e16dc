// Purchase documents through head office: a purchase made by the ERP at a
// branch arrives whole at head office, where the ERP's apply regenerates its
// payables charge and inventory entry, and goes on to the other branch; a
// link cut at any byte leaves every purchase applied exactly once and never half.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <random>

#include "servidor/Hub.h"
#include "support/CompraPrueba.h"
#include "support/Consultas.h"
#include "support/ProxyCorte.h"

using namespace vx;
using namespace vx::pruebas;
using namespace std::chrono_literals;

namespace {

// A purchase at one company by business key: master, lines, taxes, supplier
// invoice, attachment, and what it produced in payables and inventory.
std::string retrato(EmpresaPrueba& e, const std::string& folio) {
    const std::string c = "(select docto_cm_id from doctos_cm where folio = '" + folio + "')";
    const std::vector<std::string> consultas = {
        "select tipo_docto, folio, folio_prov, importe_neto, total_impuestos, estatus, aplicado from doctos_cm"
        " where docto_cm_id = " + c,
        "select a.nombre, d.unidades, d.precio_total_neto, d.posicion from doctos_cm_det d"
        " join articulos a on a.articulo_id = d.articulo_id where d.docto_cm_id = " + c + " order by d.posicion",
        "select compra_neta, importe_impuesto from impuestos_doctos_cm where docto_cm_id = " + c,
        "select xml from cfd_recibidos where clave_sistema = 'CM' and docto_id = " + c,
        "select file_name, file_stream from archivos_adjuntos where nom_tabla = 'DOCTOS_CM' and elem_id = " + c,
        "select s.clave_sis_dest, coalesce(ci.id_interno, cc.id_interno), coalesce(i.folio, p.folio),"
        " (select sum(x.importe) from importes_doctos_cp x where x.docto_cp_id = p.docto_cp_id)"
        " from doctos_entre_sis s left join doctos_in i on s.clave_sis_dest = 'IN' and i.docto_in_id = s.docto_dest_id"
        " left join conceptos_in ci on ci.concepto_in_id = i.concepto_in_id"
        " left join doctos_cp p on s.clave_sis_dest = 'CP' and p.docto_cp_id = s.docto_dest_id"
        " left join conceptos_cp cc on cc.concepto_cp_id = p.concepto_cp_id"
        " where s.clave_sis_fte = 'CM' and s.docto_fte_id = " + c + " order by 1",
    };
    std::string r;
    for (const auto& q : consultas) r += en(e, q) + "\n";
    return r;
}

int cuenta(EmpresaPrueba& e, const std::string& sql) { return std::stoi(en(e, sql)); }

int comprasCon(EmpresaPrueba& e, const std::string& folio) {
    return cuenta(e, "select count(*) from doctos_cm where folio = '" + folio + "'");
}

int producidos(EmpresaPrueba& e, const std::string& folio) {
    return cuenta(e, "select (select count(*) from doctos_in where folio = '" + folio +
                         "') + (select count(*) from doctos_cp where folio = '" + folio + "') from rdb$database");
}

CompraPrueba compra(const std::string& folio) {
    CompraPrueba c;
    c.folio = folio;
    c.folioProveedor = "F" + folio.substr(1);
    return c;
}

class DocumentosCM : public ::testing::Test {
protected:
    void SetUp() override {
        for (EmpresaPrueba* e : {&hub.oficina, &hub.norte, &hub.sur}) preparaCatalogosCompra(e->db());
    }

    Hub hub;
};

}  // namespace

// Made at one branch, it reaches head office and then the other branch,
// each regenerating its charge and inventory entry; cancelled at the branch,
// what it produced goes everywhere.
TEST_F(DocumentosCM, UnaCompraDeUnaSucursalLlegaALaOficinaYALaOtra) {
    const std::string folio = "N00000001";
    const auto id = std::to_string(haceCompra(hub.norte.db(), compra(folio)));
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return comprasCon(hub.oficina, folio) == 1; }));
    EXPECT_EQ(retrato(hub.oficina, folio), retrato(hub.norte, folio));
    EXPECT_EQ(producidos(hub.oficina, folio), 2);
    ASSERT_TRUE(hub.replica(hub.sur, [&] { return comprasCon(hub.sur, folio) == 1; }));
    EXPECT_EQ(retrato(hub.sur, folio), retrato(hub.norte, folio));

    ejecuta(hub.norte.db(), "update doctos_cm set estatus = 'C' where docto_cm_id = " + id);
    ASSERT_TRUE(hub.replica(hub.norte, [&] {
        return en(hub.oficina, "select estatus from doctos_cm where folio = '" + folio + "'") == "C";
    }));
    EXPECT_EQ(producidos(hub.oficina, folio), 0);
    ASSERT_TRUE(hub.replica(hub.sur, [&] {
        return en(hub.sur, "select estatus from doctos_cm where folio = '" + folio + "'") == "C";
    }));
    EXPECT_EQ(producidos(hub.sur, folio), 0);
}

// The link cut at random bytes of passes that carry purchases: once it is
// back, every purchase is at head office exactly once, whole, with one
// charge and one inventory entry, and the marks agree.
TEST_F(DocumentosCM, CadaCompraLlegaUnaVezYEnteraAunqueElEnlaceSeCorte) {
    ProxyCorte proxy(std::stoi(hub.puertoServidor()));
    haceCompra(hub.norte.db(), compra("K00000000"));
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return comprasCon(hub.oficina, "K00000000") == 1; }, proxy.puerto()));
    haceCompra(hub.norte.db(), compra("K00000099"));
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
        haceCompra(hub.norte.db(), compra(folio));
        proxy.cortaEn(byte(azar));
        hub.pasada(hub.norte, 1, proxy.puerto());
        cortados += proxy.corto();
        proxy.cortaEn(std::nullopt);
        ASSERT_TRUE(hub.replica(hub.norte, [&] { return comprasCon(hub.oficina, folio) == 1; }, proxy.puerto())) << i;
        EXPECT_EQ(retrato(hub.oficina, folio), retrato(hub.norte, folio)) << i;
        EXPECT_EQ(producidos(hub.oficina, folio), 2) << i;
    }
    EXPECT_GT(cortados, kCortes / 2) << "most passes were really cut";
    hub.pasada(hub.norte, 1, proxy.puerto());
    EXPECT_EQ(cuenta(hub.oficina, "select count(*) from (select folio from doctos_cm group by tipo_docto, folio"
                                  " having count(*) > 1)"),
              0);
    EXPECT_EQ(en(hub.norte, "select max_vexlor from orb_sync_tmax where sucursal_id = 2 and tabla_id = 1009"),
              en(hub.norte, "select max(vexlor_orden) from orb_sync_id where tabla_id = 1009"));
}

// The supplier paid at the branch: the payment reaches head office and the
// other branch paying their own copy of the purchase's charge.
TEST_F(DocumentosCM, ElPagoDelCargoLlegaPagandoLaCopiaDeCadaUna) {
    const std::string folio = "N00000101";
    haceCompra(hub.norte.db(), compra(folio));
    pagaCargo(hub.norte.db(), folio, "PG0000101", 4000);
    const std::string pagos = "select p.folio, i.importe from importes_doctos_cp i"
                              " join doctos_cp p on p.docto_cp_id = i.docto_cp_id"
                              " join doctos_cp c on c.docto_cp_id = i.docto_cp_acr_id"
                              " where c.folio = '" + folio + "' and i.docto_cp_id <> i.docto_cp_acr_id";
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return en(hub.oficina, pagos) == en(hub.norte, pagos); }));
    EXPECT_EQ(retrato(hub.oficina, folio), retrato(hub.norte, folio));
    ASSERT_TRUE(hub.replica(hub.sur, [&] { return en(hub.sur, pagos) == en(hub.norte, pagos); }));
}
