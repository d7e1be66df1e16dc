// Point-of-sale documents through head office: a ticket made by the ERP at a
// branch arrives whole (lines, taxes, payments, serial units, fiscal data)
// and the ERP's apply procedure regenerates its inventory and receivables
// documents there; head office follows its changes, and its own documents
// reach the branches whose replication tree receives them; a link cut at any
// byte leaves every document applied exactly once and never half.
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

// Everything a ticket is at one company, by business key (no ids): master,
// lines, taxes, payments with references, serial units, fiscal usage, and the
// inventory and receivables documents linked to it.
std::string retrato(EmpresaPrueba& e, const std::string& folio) {
    const std::string p = "(select docto_pv_id from doctos_pv where folio = '" + folio + "')";
    const std::vector<std::string> consultas = {
        "select tipo_docto, folio, fecha, importe_neto, total_impuestos, estatus, aplicado from doctos_pv"
        " where docto_pv_id = " + p,
        "select a.nombre, d.unidades, d.precio_unitario, d.precio_total_neto, d.posicion from doctos_pv_det d"
        " join articulos a on a.articulo_id = d.articulo_id where d.docto_pv_id = " + p + " order by d.posicion",
        "select i.nombre, x.venta_neta, x.importe_impuesto from impuestos_doctos_pv x"
        " join impuestos i on i.impuesto_id = x.impuesto_id where x.docto_pv_id = " + p,
        "select d.posicion, x.importe_impuesto from impuestos_doctos_pv_det x join doctos_pv_det d"
        " on d.docto_pv_det_id = x.docto_pv_det_id where x.docto_pv_id = " + p + " order by 1",
        "select f.nombre, c.importe, (select list(r.referencia) from doctos_pv_cobros_refer r"
        " where r.docto_pv_cobro_id = c.docto_pv_cobro_id) from doctos_pv_cobros c"
        " join formas_cobro f on f.forma_cobro_id = c.forma_cobro_id where c.docto_pv_id = " + p + " order by 1",
        "select a.clave, x.unidades from desglose_en_discretos_pv x join articulos_discretos a"
        " on a.art_discreto_id = x.art_discreto_id join doctos_pv_det d on d.docto_pv_det_id = x.docto_pv_det_id"
        " where d.docto_pv_id = " + p,
        "select u.folio, u.uuid, u.xml from usos_folios_fiscales u where u.sistema = 'PV' and u.docto_id = " + p,
        "select s.clave_sis_dest, coalesce(ci.id_interno, cc.id_interno), coalesce(i.folio, c.folio),"
        " (select sum(x.unidades) from doctos_in_det x where x.docto_in_id = i.docto_in_id)"
        " from doctos_entre_sis s left join doctos_in i on s.clave_sis_dest = 'IN' and i.docto_in_id = s.docto_dest_id"
        " left join conceptos_in ci on ci.concepto_in_id = i.concepto_in_id"
        " left join doctos_cc c on s.clave_sis_dest = 'CC' and c.docto_cc_id = s.docto_dest_id"
        " left join conceptos_cc cc on cc.concepto_cc_id = c.concepto_cc_id"
        " where s.clave_sis_fte = 'PV' and s.docto_fte_id = " + p + " order by 1",
    };
    std::string r;
    for (const auto& c : consultas) r += en(e, c) + "\n";
    return r;
}

int cuenta(EmpresaPrueba& e, const std::string& sql) { return std::stoi(en(e, sql)); }

int ticketsCon(EmpresaPrueba& e, const std::string& folio) {
    return cuenta(e, "select count(*) from doctos_pv where folio = '" + folio + "'");
}

// Inventory documents carrying a folio (a ticket's regenerated exit).
int entradasIn(EmpresaPrueba& e, const std::string& folio) {
    return cuenta(e, "select count(*) from doctos_in where folio = '" + folio + "'");
}

TicketPrueba ticket(const std::string& folio, std::int64_t folioFiscal) {
    TicketPrueba t;
    t.folio = folio;
    t.folioFiscal = folioFiscal;
    return t;
}

class Documentos : public ::testing::Test {
protected:
    void SetUp() override {
        for (EmpresaPrueba* e : {&hub.oficina, &hub.norte, &hub.sur}) preparaCatalogosTicket(e->db());
    }

    Hub hub;
};

}  // namespace

// Made at the branch, changed (U), its status changed (E), cancelled, and
// another deleted (D): head office follows each step, regenerating what the
// ticket produces in inventory and receivables with the ERP's procedures.
TEST_F(Documentos, UnTicketDeLaSucursalLlegaEnteroYLaOficinaSigueSusCambios) {
    const std::string folio = "N00000001";
    const auto id = std::to_string(haceTicket(hub.norte.db(), ticket(folio, 11)));
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return ticketsCon(hub.oficina, folio) == 1; }));
    EXPECT_EQ(retrato(hub.oficina, folio), retrato(hub.norte, folio));
    EXPECT_EQ(entradasIn(hub.oficina, folio), 1);

    // Changed: five hammers instead of two, applied again by the ERP.
    ejecuta(hub.norte.db(), "update doctos_pv_det set unidades = 5, precio_total_neto = 752.5"
                            " where posicion = 1 and docto_pv_id = " + id);
    ejecuta(hub.norte.db(), "update doctos_pv set aplicado = 'N' where docto_pv_id = " + id);
    ejecuta(hub.norte.db(), "update doctos_pv set aplicado = 'S' where docto_pv_id = " + id);
    ASSERT_TRUE(hub.replica(hub.norte, [&] {
        return en(hub.oficina, "select d.unidades from doctos_pv_det d join doctos_pv p on p.docto_pv_id = d.docto_pv_id"
                               " where p.folio = '" + folio + "' and d.posicion = 1") == "5";
    }));
    EXPECT_EQ(entradasIn(hub.oficina, folio), 1) << "the old inventory exit was replaced, not added to";
    EXPECT_EQ(en(hub.oficina, "select sum(x.unidades) from doctos_in_det x join doctos_in i on i.docto_in_id ="
                              " x.docto_in_id where i.folio = '" + folio + "'"),
              "16");

    // Status only.
    ejecuta(hub.norte.db(), "update doctos_pv set enviado = 'S' where docto_pv_id = " + id);
    ASSERT_TRUE(hub.replica(hub.norte, [&] {
        return en(hub.oficina, "select enviado from doctos_pv where folio = '" + folio + "'") == "S";
    }));

    // Cancelled: what it produced in inventory and receivables goes.
    ejecuta(hub.norte.db(), "update doctos_pv set estatus = 'C' where docto_pv_id = " + id);
    ASSERT_TRUE(hub.replica(hub.norte, [&] {
        return en(hub.oficina, "select estatus from doctos_pv where folio = '" + folio + "'") == "C";
    }));
    EXPECT_EQ(entradasIn(hub.oficina, folio), 0);
    EXPECT_EQ(cuenta(hub.oficina, "select count(*) from doctos_cc where folio = '" + folio + "'"), 0);

    // Deleted: the ERP removes the ticket with what it produced; the
    // deletion is queued with the ticket's kind and folio.
    const std::string otro = "N00000002";
    const auto id2 = std::to_string(haceTicket(hub.norte.db(), ticket(otro, 12)));
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return ticketsCon(hub.oficina, otro) == 1; }));
    ejecuta(hub.norte.db(), "delete from doctos_pv where docto_pv_id = " + id2);
    ejecuta(hub.norte.db(), "insert into orb_sync_id (tabla_id, id, d_nombre1, d_nombre2, d_tipo) values (1005, " +
                                id2 + ", 'V', '" + otro + "', 'D')");
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return ticketsCon(hub.oficina, otro) == 0; }));
    EXPECT_EQ(entradasIn(hub.oficina, otro), 0);
    EXPECT_EQ(cuenta(hub.oficina, "select count(*) from doctos_cc where folio = '" + otro + "'"), 0);
    EXPECT_EQ(ticketsCon(hub.oficina, folio), 1) << "the cancelled ticket stays";
}

// Head office's own ticket reaches the branch whose replication tree receives
// point of sale, regenerated there, and not the branch that does not.
TEST_F(Documentos, LosDocumentosDeLaOficinaLleganSoloALaSucursalQueLosRecibe) {
    ejecuta(hub.sur.db(), "update orb_sync_tablas set recibe = 'N' where id = 1005");
    const std::string folio = "M00000001";
    haceTicket(hub.oficina.db(), ticket(folio, 21));
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return ticketsCon(hub.norte, folio) == 1; }));
    EXPECT_EQ(retrato(hub.norte, folio), retrato(hub.oficina, folio));

    BitacoraMemoria log;
    hub.pasada(hub.sur, 2, {}, &log);
    EXPECT_EQ(ticketsCon(hub.sur, folio), 0);
    EXPECT_TRUE(log.contiene("  Se ignora Punto de Venta (Srv:Si - Suc:No)"));
}

// The link cut at random bytes of passes that carry tickets: once it is back,
// every ticket is at head office exactly once, whole, with one regenerated
// inventory exit, and the marks agree.
TEST_F(Documentos, CadaTicketLlegaUnaVezYEnteroAunqueElEnlaceSeCorte) {
    ProxyCorte proxy(std::stoi(hub.puertoServidor()));
    haceTicket(hub.norte.db(), ticket("C00000000", 100));
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return ticketsCon(hub.oficina, "C00000000") == 1; }, proxy.puerto()));
    // How long a pass with one ticket is on the wire.
    haceTicket(hub.norte.db(), ticket("C00000099", 199));
    hub.pasada(hub.norte, 2, proxy.puerto());
    const std::size_t largo = proxy.relevados();
    ASSERT_GT(largo, 1000u);

    std::mt19937 azar(20261213);
    std::uniform_int_distribution<std::size_t> byte(0, largo);
    constexpr int kCortes = 16;
    int cortados = 0;
    for (int i = 1; i <= kCortes; ++i) {
        char folio[16];
        std::snprintf(folio, sizeof folio, "C%08d", i);
        haceTicket(hub.norte.db(), ticket(folio, 100 + i));
        proxy.cortaEn(byte(azar));
        hub.pasada(hub.norte, 1, proxy.puerto());
        cortados += proxy.corto();
        proxy.cortaEn(std::nullopt);
        ASSERT_TRUE(hub.replica(hub.norte, [&] { return ticketsCon(hub.oficina, folio) == 1; }, proxy.puerto())) << i;
        const std::string oficina = retrato(hub.oficina, folio);
        EXPECT_EQ(oficina, retrato(hub.norte, folio)) << i;
        if (oficina != retrato(hub.norte, folio)) hub.vuelcaOficina();
        EXPECT_EQ(entradasIn(hub.oficina, folio), 1) << i;
    }
    EXPECT_GT(cortados, kCortes / 2) << "most passes were really cut";
    // The waits above end as soon as a ticket shows at head office, maybe
    // before its mark came back: a whole pass settles the marks (a ticket sent
    // again is replaced, never doubled).
    hub.pasada(hub.norte, 1, proxy.puerto());
    EXPECT_EQ(cuenta(hub.oficina, "select count(*) from (select folio from doctos_pv group by tipo_docto, folio"
                                  " having count(*) > 1)"),
              0);
    EXPECT_EQ(en(hub.norte, "select max_vexlor from orb_sync_tmax where sucursal_id = 2 and tabla_id = 1005"),
              en(hub.norte, "select max(vexlor_orden) from orb_sync_id where tabla_id = 1005"));
}
