// Inventory documents and physical counts through head office: documents
// made by the ERP at one branch reach head office and the other branch
// whole (lines, serial units, stock) and follow their changes; a count
// marked to be applied at head office gets its adjustments made there once,
// costed with what the branch answers to "TINV_CTO"; a link cut at any byte
// leaves every document applied exactly once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <random>

#include "servidor/Hub.h"
#include "support/Consultas.h"
#include "support/InventarioPrueba.h"
#include "support/ProxyCorte.h"

using namespace vx;
using namespace vx::pruebas;
using namespace std::chrono_literals;

namespace {

const std::string kArticulo = "INV HUB UNO", kSerial = "INV HUB SERIE", kOtro = "INV HUB DOS";

// A document by business keys.
std::string retrato(EmpresaPrueba& e, const std::string& folio) {
    const std::string d = "(select docto_in_id from doctos_in where folio = '" + folio + "')";
    std::string r = en(e, "select c.nombre, d.naturaleza_concepto, d.cancelado from doctos_in d"
                          " join conceptos_in c on c.concepto_in_id = d.concepto_in_id where d.docto_in_id = " + d) + "\n";
    r += en(e, "select a.nombre, l.tipo_movto, l.unidades, l.costo_total from doctos_in_det l"
               " join articulos a on a.articulo_id = l.articulo_id where l.docto_in_id = " + d + " order by 1") + "\n";
    r += en(e, "select s.clave, p.unidades from desglose_en_discretos p join articulos_discretos s"
               " on s.art_discreto_id = p.art_discreto_id join doctos_in_det l on l.docto_in_det_id = p.docto_in_det_id"
               " where l.docto_in_id = " + d);
    return r;
}

std::string existencias(EmpresaPrueba& e) {
    std::string r;
    for (const auto& a : {kArticulo, kSerial, kOtro}) r += a + "=" + std::to_string(existencia(e.db(), a)) + " ";
    return r;
}

int cuenta(EmpresaPrueba& e, const std::string& sql) { return std::stoi(en(e, sql)); }

int documentosCon(EmpresaPrueba& e, const std::string& folio) {
    return cuenta(e, "select count(*) from doctos_in where folio = '" + folio + "'");
}

class Inventarios : public ::testing::Test {
protected:
    void SetUp() override {
        for (EmpresaPrueba* e : {&hub.oficina, &hub.norte, &hub.sur})
            preparaCatalogosInventario(e->db(), {{kArticulo, 1, 12.5, ""}, {kSerial, 1, 100, "SER-HUB-1"}, {kOtro, 1, 30, ""}});
    }

    Hub hub;
};

}  // namespace

// An entry and an exit with a serial unit made at one branch reach head
// office and the other branch whole; a change, a cancellation and a
// deletion follow the same road.
TEST_F(Inventarios, EntradaYSalidaLleganALaOficinaYALaOtraSucursal) {
    const DocumentoInventario entrada{"Entrada por ajuste", "EN0000001", {{kArticulo, 5, 12.5, ""}, {kSerial, 1, 100, "SER-HUB-1"}}};
    const DocumentoInventario salida{"Salida por ajuste", "SN0000001", {{kArticulo, 2, 12.5, ""}, {kSerial, 1, 100, "SER-HUB-1"}}};
    haceDocumentoIN(hub.norte.db(), entrada);
    const auto idSalida = std::to_string(haceDocumentoIN(hub.norte.db(), salida));
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return documentosCon(hub.oficina, salida.folio) == 1; }));
    ASSERT_TRUE(hub.replica(hub.sur, [&] { return documentosCon(hub.sur, salida.folio) == 1; }));
    for (const auto& folio : {entrada.folio, salida.folio}) {
        EXPECT_EQ(retrato(hub.oficina, folio), retrato(hub.norte, folio)) << folio;
        EXPECT_EQ(retrato(hub.sur, folio), retrato(hub.norte, folio)) << folio;
    }
    EXPECT_EQ(existencias(hub.oficina), existencias(hub.norte));
    EXPECT_EQ(existencias(hub.sur), existencias(hub.norte)) << "the monthly balances come only from the documents";

    ejecuta(hub.norte.db(), "update doctos_in set cancelado = 'S' where docto_in_id = " + idSalida);
    ASSERT_TRUE(hub.replica(hub.norte, [&] {
        return en(hub.oficina, "select cancelado from doctos_in where folio = '" + salida.folio + "'") == "S";
    }));
    ASSERT_TRUE(hub.replica(hub.sur, [&] {
        return en(hub.sur, "select cancelado from doctos_in where folio = '" + salida.folio + "'") == "S";
    }));
    EXPECT_EQ(retrato(hub.oficina, salida.folio), retrato(hub.norte, salida.folio));
    EXPECT_EQ(retrato(hub.sur, salida.folio), retrato(hub.norte, salida.folio));
    EXPECT_EQ(existencias(hub.oficina), existencias(hub.norte));

    const DocumentoInventario otra{"Salida por ajuste", "SN0000002", {{kArticulo, 1, 12.5, ""}}};
    const auto idOtra = std::to_string(haceDocumentoIN(hub.norte.db(), otra));
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return documentosCon(hub.oficina, otra.folio) == 1; }));
    ASSERT_TRUE(hub.replica(hub.sur, [&] { return documentosCon(hub.sur, otra.folio) == 1; }));
    ejecuta(hub.norte.db(), "delete from doctos_in where docto_in_id = " + idOtra);
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return documentosCon(hub.oficina, otra.folio) == 0; }));
    ASSERT_TRUE(hub.replica(hub.sur, [&] { return documentosCon(hub.sur, otra.folio) == 0; }));
    EXPECT_EQ(retrato(hub.oficina, otra.folio), retrato(hub.norte, otra.folio));
    EXPECT_EQ(retrato(hub.sur, otra.folio), retrato(hub.norte, otra.folio));
}

// A count the branch marks to be applied at head office: head office asks
// the branch for its costs ("TINV_CTO"), makes its adjustments from its own
// stock, once, and the other branch receives them with the count.
TEST_F(Inventarios, UnaTomaMarcadaSeAplicaEnLaOficinaUnaVez) {
    haceDocumentoIN(hub.oficina.db(), {"Entrada por ajuste", "EO0000001", {{kArticulo, 10, 12.5, ""}}});
    const TomaInventario toma{"TN0000001", {{kArticulo, 6, 0, ""}, {kOtro, 2, 0, ""}}};
    const auto id = std::to_string(haceToma(hub.norte.db(), toma));
    ejecuta(hub.norte.db(), "update doctos_invfis set aplicado = 'S' where docto_invfis_id = " + id);
    ejecuta(hub.norte.db(), "delete from orb_sync_id where tabla_id = 1013");
    const std::string marca = "insert into orb_sync_id (tabla_id, id, d_nombre1, d_tipo) values (1013, " + id + ", '" +
                              toma.folio + "', 'R')";
    ejecuta(hub.norte.db(), marca);
    const std::string ajustes = "select count(*) from doctos_in where sistema_origen = 'IF'";
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return cuenta(hub.oficina, ajustes) == 2; }));
    EXPECT_DOUBLE_EQ(existencia(hub.oficina.db(), kArticulo), 6);
    EXPECT_DOUBLE_EQ(existencia(hub.oficina.db(), kOtro), 2);
    EXPECT_TRUE(hub.logServidor.contiene("  Aplicando la toma de inventario"));

    // Marked again: left alone, acknowledged.
    ejecuta(hub.norte.db(), marca);
    ASSERT_TRUE(hub.replica(hub.norte, [&] {
        return en(hub.norte, "select max_vexlor from orb_sync_tmax where sucursal_id = 2 and tabla_id = 1013") ==
               en(hub.norte, "select max(vexlor_orden) from orb_sync_id where tabla_id = 1013");
    }));
    EXPECT_EQ(cuenta(hub.oficina, ajustes), 2);
    EXPECT_DOUBLE_EQ(existencia(hub.oficina.db(), kArticulo), 6);

    // The other branch gets the count and head office's adjustments.
    const std::string cuentaEnSur = "select aplicado from doctos_invfis where folio = '" + toma.folio + "'";
    ASSERT_TRUE(hub.replica(hub.sur, [&] { return cuenta(hub.sur, ajustes) == 2 && en(hub.sur, cuentaEnSur) == "S"; }));
}

// The link cut at random bytes of passes that carry inventory documents:
// once it is back, every document is at head office exactly once, whole.
TEST_F(Inventarios, CadaDocumentoLlegaUnaVezAunqueElEnlaceSeCorte) {
    ProxyCorte proxy(std::stoi(hub.puertoServidor()));
    auto documento = [](const std::string& folio) {
        return DocumentoInventario{"Entrada por ajuste", folio, {{kArticulo, 2, 12.5, ""}, {kOtro, 1, 30, ""}}};
    };
    haceDocumentoIN(hub.norte.db(), documento("EC0000000"));
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return documentosCon(hub.oficina, "EC0000000") == 1; }, proxy.puerto()));
    haceDocumentoIN(hub.norte.db(), documento("EC0000099"));
    hub.pasada(hub.norte, 2, proxy.puerto());
    const std::size_t largo = proxy.relevados();
    ASSERT_GT(largo, 1000u);

    std::mt19937 azar(20261214);
    std::uniform_int_distribution<std::size_t> byte(0, largo);
    constexpr int kCortes = 12;
    int cortados = 0;
    for (int i = 1; i <= kCortes; ++i) {
        char folio[16];
        std::snprintf(folio, sizeof folio, "EC%07d", i);
        haceDocumentoIN(hub.norte.db(), documento(folio));
        proxy.cortaEn(byte(azar));
        hub.pasada(hub.norte, 1, proxy.puerto());
        cortados += proxy.corto();
        proxy.cortaEn(std::nullopt);
        ASSERT_TRUE(hub.replica(hub.norte, [&] { return documentosCon(hub.oficina, folio) == 1; }, proxy.puerto())) << i;
        EXPECT_EQ(retrato(hub.oficina, folio), retrato(hub.norte, folio)) << i;
        EXPECT_EQ(existencias(hub.oficina), existencias(hub.norte)) << i;
    }
    EXPECT_GT(cortados, kCortes / 2) << "most passes were really cut";
    hub.pasada(hub.norte, 1, proxy.puerto());
    EXPECT_EQ(en(hub.norte, "select max_vexlor from orb_sync_tmax where sucursal_id = 2 and tabla_id = 1012"),
              en(hub.norte, "select max(vexlor_orden) from orb_sync_id where tabla_id = 1012"));
}
