// What head office sends a branch: its catalogue without the tables whose
// rows belong to documents, nothing that came from that branch, and large
// tables in bounded batches.
#include <gtest/gtest.h>

#include <iostream>

#include "servidor/Hub.h"
#include "support/Consultas.h"

using namespace vx;
using namespace vx::pruebas;

namespace {

void imprimeSiFalla(const BitacoraMemoria& log, const std::string& quien) {
    if (::testing::Test::HasFailure())
        for (const auto& l : log.lineas()) std::cerr << quien << ": " << l << "\n";
}

// A ticket V A00000001 of its own with one tax line of `impuesto`.
void ticketConImpuesto(EmpresaPrueba& e, int id, int impuesto) {
    ejecuta(e.db(), "insert into doctos_pv (docto_pv_id, tipo_docto, folio, fecha, aplicado) values (" +
                        std::to_string(id) + ", 'V', 'A00000001', '2026-01-02', 'S')");
    ejecuta(e.db(), "insert into impuestos_doctos_pv (docto_pv_id, impuesto_id, venta_neta, pctje_impuesto,"
                    " importe_impuesto) select " + std::to_string(id) + ", impuesto_id, 100, 16, " +
                        std::to_string(impuesto) + " from impuestos where nombre = 'IVA 16%'");
}

std::string impuestoDelTicket(EmpresaPrueba& e) {
    return en(e, "select cast(i.importe_impuesto as integer) from impuestos_doctos_pv i"
                 " join doctos_pv d on d.docto_pv_id = i.docto_pv_id"
                 " where d.tipo_docto = 'V' and d.folio = 'A00000001'");
}

}  // namespace

// Head office's ticket and the branch's own share their folio: the initial
// load must not put head office's tax on the branch's ticket.
TEST(Oficina, LaCargaInicialDejaLosDetallesDeDocumentosDeLaSucursal) {
    Hub hub;
    ticketConImpuesto(hub.oficina, 7001, 16);
    ticketConImpuesto(hub.norte, 7002, 7);

    hub.pasada(hub.norte, 3);

    EXPECT_TRUE(hub.logServidor.contiene("Carga inicial de")) << "the catalogue itself still goes";
    EXPECT_EQ(impuestoDelTicket(hub.norte), "7");
    EXPECT_EQ(impuestoDelTicket(hub.oficina), "16");
    EXPECT_EQ(en(hub.oficina, "select count(*) from orb_sync_tmax where sucursal_id = " + std::to_string(Hub::kNorte) +
                                  " and tabla_id in (95, 181, 189, 218)"),
              "0")
        << "no document table is ever flagged for a copy";
    EXPECT_FALSE(hub.logServidor.contiene("Enviando: IMPUESTOS_DOCTOS_PV"));
    imprimeSiFalla(hub.logServidor, "servidor");
}

// Head office's queue holds changes that came from the branch (its id), made
// on its behalf (its id negated) and from another branch: only the last goes
// to it.
TEST(Oficina, NadaVuelveALaSucursalDeDondeVino) {
    Hub hub;
    hub.pasada(hub.norte, 3);  // the initial load

    const std::pair<const char*, int> casos[] = {
        {"Origen propio", Hub::kNorte}, {"Origen negado", -Hub::kNorte}, {"Origen ajeno", Hub::kSur}};
    for (const auto& [nombre, origen] : casos) {
        ejecuta(hub.oficina.db(), std::string("insert into articulos (articulo_id, nombre, estatus) values (-1, '") +
                                      nombre + "', 'A')");
        ejecuta(hub.oficina.db(), "update orb_sync_id set orb_origen = " + std::to_string(origen) +
                                      " where tabla_id = 1 and id = (select articulo_id from articulos where nombre = '" +
                                      nombre + "')");
    }
    hub.pasada(hub.norte, 2);

    EXPECT_EQ(en(hub.norte, "select nombre from articulos where nombre starting with 'Origen ' order by 1"),
              "Origen ajeno");
    imprimeSiFalla(hub.logServidor, "servidor");
}

// Head office serving with a batch limit of 10 rows.
struct OficinaConLimite {
    Hub hub{false};
    BitacoraMemoria log;
    servidor::ServidorVexlor servidor;
    std::string puerto;

    OficinaConLimite() : servidor(conLimite(hub.ajustesServidor()), log) {
        servidor.inicia();
        puerto = std::to_string(servidor.puerto());
    }
    ~OficinaConLimite() {
        servidor.detiene();
        imprimeSiFalla(log, "servidor");
    }
    static servidor::AjustesServidor conLimite(servidor::AjustesServidor a) {
        a.maximoCatalogos = 10;
        return a;
    }
    void articulosLote(int n) {
        for (int i = 0; i < n; ++i)
            ejecuta(hub.oficina.db(), "insert into articulos (articulo_id, nombre, estatus) values (-1, 'Lote " +
                                          std::to_string(i) + "', 'A')");
    }
    // The branch's count of them after each connection, until it has `n`
    // (at most `conexiones` connections).
    std::vector<int> conexionesHasta(int n, int conexiones) {
        std::vector<int> vistos{lotes()};
        while (vistos.back() < n && static_cast<int>(vistos.size()) <= conexiones) {
            hub.pasada(hub.norte, 1, puerto);
            vistos.push_back(lotes());
        }
        return vistos;
    }
    int lotes() { return std::stoi(en(hub.norte, "select count(*) from articulos where nombre starting with 'Lote '")); }
};

// Each connection brought at most the limit, and all of them arrived.
void enLotes(const std::vector<int>& vistos, int total) {
    ASSERT_EQ(vistos.back(), total);
    for (std::size_t i = 1; i < vistos.size(); ++i) EXPECT_LE(vistos[i] - vistos[i - 1], 10) << i;
}

// The initial load of a large table goes in batches of the server's limit,
// each brought by a connection of its own, and the copy ends complete.
TEST(Oficina, LaCargaInicialVaEnLotesDelMaximoDelServidor) {
    OficinaConLimite o;
    o.articulosLote(25);
    const auto vistos = o.conexionesHasta(25, 40);
    enLotes(vistos, 25);
    EXPECT_GE(vistos.size(), 4u) << "25 rows need three batches";
    o.hub.pasada(o.hub.norte, 1, o.puerto);
    EXPECT_EQ(en(o.hub.oficina, "select coalesce(completa, 0) from orb_sync_tmax where tabla_id = 1 and sucursal_id = " +
                                    std::to_string(Hub::kNorte)),
              "0")
        << "the copy is over";
    EXPECT_EQ(o.lotes(), 25);
}

// Head office's own batch limit bounds each answer of queued changes; "ZZ"
// makes the branch come back for the rest.
TEST(Oficina, LosCambiosVanEnLotesDelMaximoDelServidor) {
    OficinaConLimite o;
    for (int i = 0; i < 40 && o.hub.pasada(o.hub.norte, 1, o.puerto) == "-Continua-"; ++i) {
    }  // the initial load
    o.articulosLote(25);
    const auto vistos = o.conexionesHasta(25, 10);
    enLotes(vistos, 25);
    EXPECT_EQ(vistos, (std::vector<int>{0, 10, 20, 25}));
}
