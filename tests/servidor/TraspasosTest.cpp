// Transfers between branches through head office: Norte ships goods to Sur;
// head office applies the transfer and offers it to Sur only; Sur receives
// it one line short, confirms it with a clarification, and Norte sees the
// final status, the quantities received and the note. Each end keeps the
// one inventory document its ERP made for the transfer.
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <random>

#include "servidor/Hub.h"
#include "support/Consultas.h"
#include "support/ProxyCorte.h"
#include "support/TicketPrueba.h"
#include "support/TraspasoPrueba.h"

using namespace vx;
using namespace vx::pruebas;
using namespace std::chrono_literals;

namespace {

std::string traspaso(EmpresaPrueba& e, const std::string& folio, const std::string& columnas) {
    return en(e, "select " + columnas + " from orb_traspasos where origen = 2 and folio = '" + folio + "'");
}

// The lines as "article:sent:received", in line order.
std::string lineas(EmpresaPrueba& e, const std::string& folio) {
    return en(e, "select a.nombre || ':' || cast(d.cantidad as integer) || ':' || coalesce(cast(d.recibido as integer), '-')"
                 " from orb_traspasos_det d join orb_traspasos t on t.orb_trasp_id = d.orb_trasp_id"
                 " join articulos a on a.articulo_id = d.articulo_id"
                 " where t.origen = 2 and t.folio = '" + folio + "' order by d.partida");
}

// Inventory documents of the transfer's folio made twice (the other end's
// document may arrive too, through the inventory family).
int documentosRepetidos(EmpresaPrueba& e, const std::string& folio) {
    return std::stoi(en(e, "select count(*) - count(distinct naturaleza_concepto) from doctos_in where folio = '" +
                               folio + "'"));
}

class Traspasos : public ::testing::Test {
protected:
    void SetUp() override {
        for (EmpresaPrueba* e : {&hub.oficina, &hub.norte, &hub.sur}) preparaCatalogosTicket(e->db());
    }


    TraspasoPrueba deNorteASur(const std::string& folio) {
        TraspasoPrueba t;
        t.folio = folio;
        t.origen = Hub::kNorte;
        t.destino = Hub::kSur;
        return t;
    }

    Hub hub;
};

}  // namespace

// Sur is offline while Norte's passes take the transfer to head office; at
// its next pass it gets it, receives it one line short and clarifies it.
TEST_F(Traspasos, UnTraspasoLlegaALaOtraSucursalYSuRecepcionVuelveAlOrigen) {
    const std::string folio = "T00000001";
    haceTraspaso(hub.norte.db(), deNorteASur(folio));
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return !traspaso(hub.oficina, folio, "estatus").empty(); }));
    EXPECT_EQ(lineas(hub.oficina, folio), lineas(hub.norte, folio));
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return traspaso(hub.norte, folio, "estatus") == "E"; }))
        << "head office took it: sent";

    ASSERT_TRUE(hub.replica(hub.sur, [&] { return !traspaso(hub.sur, folio, "estatus").empty(); }));
    EXPECT_EQ(traspaso(hub.sur, folio, "tipo, estatus, docto_in_id"), "E,P,");
    EXPECT_EQ(lineas(hub.sur, folio), "Clavos de pruebas:30:-;Martillo de pruebas:4:-;Taladro con serie de pruebas:1:-");
    EXPECT_EQ(en(hub.sur, "select x.clave, cast(x.unidades as integer) from orb_trasp_discretos x"
                          " join orb_traspasos t on t.orb_trasp_id = x.orb_trasp_id where t.folio = '" + folio + "'"),
              std::string(kSerieTraspaso) + ",1");

    // Sur receives five nails short and says so.
    recibeTraspaso(hub.sur.db(), Hub::kNorte, folio, {{"Clavos de pruebas", 5}});
    ejecuta(hub.sur.db(), "insert into orb_traspasos_aclaracion (orb_trasp_id, u_alta, f_alta, nota, estatus, sucursal_id)"
                          " select orb_trasp_id, 'RECIBE', '2024-03-02 12:00:00', 'Llegaron 5 clavos menos', 'A', 3"
                          " from orb_traspasos where folio = '" + folio + "'");
    ASSERT_TRUE(hub.replica(hub.sur, [&] {
        return traspaso(hub.oficina, folio, "estatus") == "F" &&
               en(hub.oficina, "select count(*) from orb_traspasos_aclaracion") == "1";
    }));
    ASSERT_TRUE(hub.replica(hub.norte, [&] {
        return traspaso(hub.norte, folio, "estatus") == "F" &&
               en(hub.norte, "select count(*) from orb_traspasos_aclaracion") == "1";
    }));
    EXPECT_EQ(traspaso(hub.norte, folio, "tipo, folio_recepcion"), "S,R00000001");
    EXPECT_EQ(lineas(hub.norte, folio),
              "Clavos de pruebas:30:25;Martillo de pruebas:4:4;Taladro con serie de pruebas:1:1");
    EXPECT_EQ(en(hub.norte, "select nota, estatus, sucursal_id from orb_traspasos_aclaracion"),
              "Llegaron 5 clavos menos,A,3");

    // More passes at both ends move nothing back and make no document twice.
    hub.pasada(hub.norte, 2);
    hub.pasada(hub.sur, 2);
    EXPECT_EQ(traspaso(hub.norte, folio, "estatus"), "F");
    EXPECT_EQ(traspaso(hub.sur, folio, "tipo, estatus"), "E,F");
    EXPECT_EQ(unidadesInventario(hub.norte.db(), Hub::kNorte, folio), "S:35");
    EXPECT_EQ(unidadesInventario(hub.sur.db(), Hub::kNorte, folio), "E:30");
    EXPECT_EQ(documentosRepetidos(hub.norte, folio), 0);
    EXPECT_EQ(documentosRepetidos(hub.sur, folio), 0);
    EXPECT_EQ(en(hub.sur, "select count(*) from orb_traspasos_aclaracion"), "1");
    EXPECT_EQ(en(hub.oficina, "select count(*) from orb_traspasos_aclaracion"), "1");
}

// A transfer held locked at Sur by one of its users: the transfer before it
// is stored and acknowledged, the locked one is neither (its mark stays
// below it) and it arrives whole once the lock is gone. Norte's edit made
// after Sur has both reaches head office: head office never sends Norte its
// own transfers back, which would overwrite the edit before it is sent.
TEST_F(Traspasos, SoloSeReconoceLoQueQuedoGuardado) {
    haceTraspaso(hub.norte.db(), deNorteASur("T00000011"));
    haceTraspaso(hub.norte.db(), deNorteASur("T00000012"));
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return en(hub.oficina, "select count(*) from orb_traspasos") == "2"; }));
    ASSERT_TRUE(hub.replica(hub.sur, [&] { return en(hub.sur, "select count(*) from orb_traspasos") == "2"; }));
    // Whole passes, so nothing of the first copies is left to send: the
    // edits below travel in the order they were made.
    hub.pasada(hub.norte);
    hub.pasada(hub.sur);
    // Norte changes both; Sur's user is editing the second one meanwhile.
    ejecuta(hub.norte.db(), "update orb_traspasos set observaciones = 'Cambiado' where folio in ('T00000011', 'T00000012')");
    ASSERT_TRUE(hub.replica(hub.norte, [&] {
        return en(hub.oficina, "select count(*) from orb_traspasos where observaciones = 'Cambiado'") == "2";
    }));
    {
        fb::Transaction usuario(hub.sur.db(), kEscritura);
        filas(usuario, "update orb_traspasos set observaciones = 'En edición' where folio = 'T00000012'");
        BitacoraMemoria log;
        hub.pasada(hub.sur, 1, {}, &log);
        EXPECT_TRUE(log.contiene("  <> No es posible guardar el traspaso porque otro usuario lo está modificando."));
        EXPECT_EQ(traspaso(hub.sur, "T00000011", "observaciones"), "Cambiado");
        const std::string marcaSur = en(hub.oficina, "select max_vexlor from orb_sync_tmax where sucursal_id = 3 and tabla_id = 1001");
        const std::string marcaSegundo = en(hub.oficina, "select max(x.vexlor_orden) from orb_sync_id x join orb_traspasos t"
                                                          " on t.orb_trasp_id = x.id where x.tabla_id = 1001 and t.folio = 'T00000012'");
        EXPECT_LT(std::stoll(marcaSur), std::stoll(marcaSegundo)) << "the locked transfer was not acknowledged";
        usuario.rollback();
    }
    ASSERT_TRUE(hub.replica(hub.sur, [&] { return traspaso(hub.sur, "T00000012", "observaciones") == "Cambiado"; }));
    EXPECT_EQ(en(hub.sur, "select count(*) from orb_traspasos"), "2");
    EXPECT_EQ(en(hub.sur, "select count(*) from orb_traspasos_det"), "6");
}

// Norte edits its transfer while Sur's reception is on its way to it: the
// pass that brings Sur's copy does not take the edit back (Norte sends it
// first, and Sur's copy follows with both); Sur's status, quantities and
// reception folio reach Norte, and the edit reaches head office and Sur.
TEST_F(Traspasos, LaEdicionSinEnviarDelOrigenNoSePierdeConLaRecepcion) {
    const std::string folio = "T00000031";
    haceTraspaso(hub.norte.db(), deNorteASur(folio));
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return !traspaso(hub.oficina, folio, "estatus").empty(); }));
    ASSERT_TRUE(hub.replica(hub.sur, [&] { return !traspaso(hub.sur, folio, "estatus").empty(); }));
    recibeTraspaso(hub.sur.db(), Hub::kNorte, folio, {{"Clavos de pruebas", 5}});
    ASSERT_TRUE(hub.replica(hub.sur, [&] { return traspaso(hub.oficina, folio, "estatus") == "F"; }));

    ejecuta(hub.norte.db(), "update orb_traspasos set observaciones = 'Cambiado en Norte' where folio = '" + folio + "'");
    const auto ambos = [&](EmpresaPrueba& e) {
        return traspaso(e, folio, "estatus || ':' || observaciones || ':' || folio_recepcion") ==
               "F:Cambiado en Norte:R00000031";
    };
    BitacoraMemoria log;
    ASSERT_TRUE(hub.replica(hub.norte, [&] { return ambos(hub.norte) && ambos(hub.oficina); }, {}, &log));
    EXPECT_TRUE(log.contiene("  <> El traspaso tiene cambios de esta sucursal sin enviar: se recibirá después de enviarlos."));
    EXPECT_EQ(lineas(hub.norte, folio), "Clavos de pruebas:30:25;Martillo de pruebas:4:4;Taladro con serie de pruebas:1:1");
    ASSERT_TRUE(hub.replica(hub.sur, [&] { return ambos(hub.sur); }));
    EXPECT_EQ(lineas(hub.sur, folio), lineas(hub.norte, folio));
    EXPECT_EQ(unidadesInventario(hub.norte.db(), Hub::kNorte, folio), "S:35");
    EXPECT_EQ(unidadesInventario(hub.sur.db(), Hub::kNorte, folio), "E:30");
}

// Sur asks Norte for goods; Norte answers with a transfer linked to the
// requisition and marks it served; Sur gets both, linked.
TEST_F(Traspasos, UnRequerimientoSeContestaConUnTraspaso) {
    const std::string req = "Q00000001", folio = "T00000021";
    ejecuta(hub.sur.db(), "insert into orb_requerimientos (origen, destino, folio, estatus, estatus_doc, fecha, tipo)"
                          " values (3, 2, '" + req + "', 'P', 'P', '2024-03-01', 'S')");
    ejecuta(hub.sur.db(), "insert into orb_requerimientos_det (orb_req_id, partida, articulo_id, solicitado, costo)"
                          " select r.orb_req_id, 1, a.articulo_id, 30, 1 from orb_requerimientos r, articulos a"
                          " where r.folio = '" + req + "' and a.nombre = 'Clavos de pruebas'");
    ASSERT_TRUE(hub.replica(hub.sur, [&] { return en(hub.oficina, "select estatus_doc from orb_requerimientos") == "P"; }));
    ASSERT_TRUE(hub.replica(hub.norte, [&] {
        return en(hub.norte, "select r.estatus_doc || ':' || cast(d.solicitado as integer) from orb_requerimientos r"
                             " join orb_requerimientos_det d on d.orb_req_id = r.orb_req_id") == "P:30";
    }));

    TraspasoPrueba t;
    t.folio = folio;
    t.origen = Hub::kNorte;
    t.destino = Hub::kSur;
    t.lineas = {{"Clavos de pruebas", 30}};
    const auto id = haceTraspaso(hub.norte.db(), t);
    ejecuta(hub.norte.db(), "insert into orb_req_transp (orb_req_id, orb_trasp_id, fecha) select orb_req_id, " +
                                std::to_string(id) + ", '2024-03-02' from orb_requerimientos where folio = '" + req + "'");
    ejecuta(hub.norte.db(), "update orb_requerimientos set estatus_doc = 'S' where folio = '" + req + "'");
    ASSERT_TRUE(hub.replica(hub.norte, [&] {
        return en(hub.oficina, "select estatus_doc from orb_requerimientos") == "S" &&
               !traspaso(hub.oficina, folio, "estatus").empty();
    }));
    ASSERT_TRUE(hub.replica(hub.sur, [&] {
        return en(hub.sur, "select estatus_doc from orb_requerimientos") == "S" && !traspaso(hub.sur, folio, "estatus").empty();
    }));
    EXPECT_EQ(en(hub.sur, "select r.folio || ':' || t.folio from orb_req_transp l"
                          " join orb_requerimientos r on r.orb_req_id = l.orb_req_id"
                          " join orb_traspasos t on t.orb_trasp_id = l.orb_trasp_id"),
              req + ":" + folio);
    EXPECT_EQ(en(hub.sur, "select estatus || ':' || count(*) from orb_requerimientos group by estatus"), "E:1")
        << "sent, and stored once";
}

// The link cut at random bytes of the passes of both branches: every
// transfer is at head office and at Sur once and whole, Sur's receptions
// reach Norte, no status goes back and no inventory document is doubled.
TEST_F(Traspasos, CadaTraspasoLlegaUnaVezAunqueElEnlaceSeCorte) {
    ProxyCorte proxy(std::stoi(hub.puertoServidor()));
    haceTraspaso(hub.norte.db(), deNorteASur("T00000100"));
    hub.pasada(hub.norte, 2, proxy.puerto());
    const std::size_t largo = proxy.relevados();
    ASSERT_GT(largo, 1000u);
    std::mt19937 azar(20261214);
    std::uniform_int_distribution<std::size_t> byte(0, largo);
    auto pasadaCortada = [&](EmpresaPrueba& sucursal) {
        proxy.cortaEn(byte(azar));
        hub.pasada(sucursal, 1, proxy.puerto());
        proxy.cortaEn(std::nullopt);
    };
    auto copias = [&](EmpresaPrueba& e, const std::string& folio) {
        return en(e, "select count(*) from orb_traspasos where folio = '" + folio + "'");
    };
    std::vector<std::string> folios;
    for (int i = 1; i <= 6; ++i) {
        char folio[16];
        std::snprintf(folio, sizeof folio, "T%08d", 100 + i);
        folios.push_back(folio);
        haceTraspaso(hub.norte.db(), deNorteASur(folio));
        pasadaCortada(hub.norte);
        ASSERT_TRUE(hub.replica(hub.norte, [&] { return copias(hub.oficina, folio) == "1"; }, proxy.puerto())) << i;
        pasadaCortada(hub.sur);
        ASSERT_TRUE(hub.replica(hub.sur, [&] { return copias(hub.sur, folio) == "1"; }, proxy.puerto())) << i;
        EXPECT_EQ(lineas(hub.sur, folio), "Clavos de pruebas:30:-;Martillo de pruebas:4:-;Taladro con serie de pruebas:1:-")
            << i;
        EXPECT_EQ(copias(hub.oficina, folio), "1") << i;
    }
    for (const auto& folio : folios) recibeTraspaso(hub.sur.db(), Hub::kNorte, folio, {{"Martillo de pruebas", 1}});
    for (int i = 0; i < 3; ++i) pasadaCortada(hub.sur);
    ASSERT_TRUE(hub.replica(hub.sur, [&] {
        return en(hub.oficina, "select count(*) from orb_traspasos where estatus = 'F'") == "6";
    }, proxy.puerto()));
    for (int i = 0; i < 3; ++i) pasadaCortada(hub.norte);
    ASSERT_TRUE(hub.replica(hub.norte, [&] {
        return en(hub.norte, "select count(*) from orb_traspasos where estatus = 'F'") == "6";
    }, proxy.puerto()));
    for (const auto& folio : folios) {
        EXPECT_EQ(copias(hub.norte, folio), "1") << folio;
        EXPECT_EQ(lineas(hub.norte, folio),
                  "Clavos de pruebas:30:30;Martillo de pruebas:4:3;Taladro con serie de pruebas:1:1") << folio;
        EXPECT_EQ(traspaso(hub.sur, folio, "estatus"), "F") << folio;
        EXPECT_EQ(unidadesInventario(hub.norte.db(), Hub::kNorte, folio), "S:35") << folio;
        EXPECT_EQ(unidadesInventario(hub.sur.db(), Hub::kNorte, folio), "E:34") << folio;
        EXPECT_EQ(documentosRepetidos(hub.norte, folio), 0) << folio;
        EXPECT_EQ(documentosRepetidos(hub.sur, folio), 0) << folio;
    }
}
