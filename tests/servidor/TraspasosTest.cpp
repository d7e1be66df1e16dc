// Transfers between branches through head office: Norte ships goods to Sur;
// head office applies the transfer and offers it to Sur only; Sur receives
// it one line short, confirms it with a clarification, and Norte sees the
// final status, the quantities received and the note. Each end keeps the
// one inventory document its ERP made for the transfer.
#include <gtest/gtest.h>

#include <iostream>

#include "servidor/Hub.h"
#include "support/Consultas.h"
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

int documentosConFolio(EmpresaPrueba& e, const std::string& folio) {
    return std::stoi(en(e, "select count(*) from doctos_in where folio = '" + folio + "'"));
}

class Traspasos : public ::testing::Test {
protected:
    void SetUp() override {
        for (EmpresaPrueba* e : {&hub.oficina, &hub.norte, &hub.sur}) preparaCatalogosTicket(e->db());
    }

    bool replica(EmpresaPrueba& sucursal, const std::function<bool()>& listo) {
        BitacoraMemoria log;
        if (hub.replicaHasta(sucursal, listo, {}, 90s, log, nullptr)) return true;
        for (const auto& l : log.lineas()) std::cerr << "sucursal| " << l << "\n";
        for (const auto& l : hub.logServidor.lineas())
            if (l.find("PING") == std::string::npos) std::cerr << "oficina| " << l << "\n";
        return false;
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
    ASSERT_TRUE(replica(hub.norte, [&] { return !traspaso(hub.oficina, folio, "estatus").empty(); }));
    EXPECT_EQ(lineas(hub.oficina, folio), lineas(hub.norte, folio));
    ASSERT_TRUE(replica(hub.norte, [&] { return traspaso(hub.norte, folio, "estatus") == "E"; }))
        << "head office took it: sent";

    ASSERT_TRUE(replica(hub.sur, [&] { return !traspaso(hub.sur, folio, "estatus").empty(); }));
    EXPECT_EQ(traspaso(hub.sur, folio, "tipo, estatus, docto_in_id"), "E,P,");
    EXPECT_EQ(lineas(hub.sur, folio), "Martillo de pruebas:4:-;Taladro con serie de pruebas:1:-;Clavos de pruebas:30:-");
    EXPECT_EQ(en(hub.sur, "select x.clave, cast(x.unidades as integer) from orb_trasp_discretos x"
                          " join orb_traspasos t on t.orb_trasp_id = x.orb_trasp_id where t.folio = '" + folio + "'"),
              std::string(kSerieTraspaso) + ",1");

    // Sur receives five nails short and says so.
    recibeTraspaso(hub.sur.db(), Hub::kNorte, folio, {{"Clavos de pruebas", 5}});
    ejecuta(hub.sur.db(), "insert into orb_traspasos_aclaracion (orb_trasp_id, u_alta, f_alta, nota, estatus, sucursal_id)"
                          " select orb_trasp_id, 'RECIBE', '2024-03-02 12:00:00', 'Llegaron 5 clavos menos', 'A', 3"
                          " from orb_traspasos where folio = '" + folio + "'");
    ASSERT_TRUE(replica(hub.sur, [&] { return traspaso(hub.oficina, folio, "estatus") == "F"; }));
    ASSERT_TRUE(replica(hub.norte, [&] {
        return traspaso(hub.norte, folio, "estatus") == "F" &&
               en(hub.norte, "select count(*) from orb_traspasos_aclaracion") == "1";
    }));
    EXPECT_EQ(traspaso(hub.norte, folio, "tipo, folio_recepcion"), "S,R00000001");
    EXPECT_EQ(lineas(hub.norte, folio),
              "Martillo de pruebas:4:4;Taladro con serie de pruebas:1:1;Clavos de pruebas:30:25");
    EXPECT_EQ(en(hub.norte, "select nota, estatus, sucursal_id from orb_traspasos_aclaracion"),
              "Llegaron 5 clavos menos,A,3");

    // More passes at both ends move nothing back and make no document twice.
    hub.pasada(hub.norte, 2);
    hub.pasada(hub.sur, 2);
    EXPECT_EQ(traspaso(hub.norte, folio, "estatus"), "F");
    EXPECT_EQ(traspaso(hub.sur, folio, "tipo, estatus"), "E,F");
    EXPECT_EQ(unidadesInventario(hub.norte.db(), Hub::kNorte, folio), "S:35");
    EXPECT_EQ(unidadesInventario(hub.sur.db(), Hub::kNorte, folio), "E:30");
    EXPECT_EQ(documentosConFolio(hub.norte, folio), 1);
    EXPECT_EQ(documentosConFolio(hub.sur, folio), 1);
    EXPECT_EQ(en(hub.sur, "select count(*) from orb_traspasos_aclaracion"), "1");
    EXPECT_EQ(en(hub.oficina, "select count(*) from orb_traspasos_aclaracion"), "1");
}
