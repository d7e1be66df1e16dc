/*
 * Tests a head office and two branches replicating through the test server in this process. The
 * first test syncs everything, changes data at one branch and at head office, syncs again, and
 * then compares each company's rows by business key. It also checks that the rows a branch applies
 * put nothing in its own queue. The second test gives a branch a backlog larger than one batch and
 * checks that one connection drains it in back-to-back passes.
 */
#include <gtest/gtest.h>

#include <iostream>

#include "db/ConfigCliente.h"
#include "servidor/Hub.h"
#include "support/Consultas.h"

using namespace vx;
using namespace vx::pruebas;

namespace {

// The catalogue rows a test follows, by business key only (ids differ).
std::string articulos(EmpresaPrueba& e) {
    // The left join keeps an article that has no line, shown as '-'. Sorting by name makes the
    // text comparable between companies whose ids differ.
    return en(e, "select a.nombre, coalesce(l.nombre, '-') from articulos a"
                 " left join lineas_articulos l on l.linea_articulo_id = a.linea_articulo_id"
                 " where a.nombre starting with 'Hub ' order by 1");
}

std::string clientes(EmpresaPrueba& e) {
    // Sorting by client and then by addressee keeps the text stable when a client has several
    // addresses.
    return en(e, "select c.nombre, d.nombre_consig, d.calle from clientes c"
                 " join dirs_clientes d on d.cliente_id = c.cliente_id"
                 " where c.nombre starting with 'Hub ' order by 1, 2");
}

std::string precios(EmpresaPrueba& e) {
    // Article and price-list names stand in for the ids, which differ per company.
    return en(e, "select a.nombre, l.nombre, p.precio from precios_articulos p"
                 " join articulos a on a.articulo_id = p.articulo_id"
                 " join precios_empresa l on l.precio_empresa_id = p.precio_empresa_id"
                 " where a.nombre starting with 'Hub ' order by 1, 2");
}

// Queue rows a branch produced itself (applied rows must never add any).
std::string cola(EmpresaPrueba& e) { return en(e, "select count(*) from orb_sync_id"); }

// The line is chosen by name, not by id, so every company picks its row by the same rule.
std::string articulo(const std::string& nombre) {
    return "insert into articulos (articulo_id, nombre, estatus, linea_articulo_id) values (-1, '" + nombre +
           "', 'A', (select first 1 linea_articulo_id from lineas_articulos order by nombre))";
}

}  // namespace

// Changes at one branch reach head office and the other branch, changes at
// head office reach both, and nothing comes back to where it started.
TEST(Hub, LosCambiosRecorrenLaRedSinVolverAlOrigen) {
    Hub hub;
    // The first sync is the initial load of head office's catalogue into both branches.
    hub.sincroniza();
    ASSERT_TRUE(hub.logServidor.contiene("Carga inicial de")) << "the branches get head office's catalogue once";

    // The three articles, a client with its main address and a price on "Hub Lija" all start at
    // the northern branch.
    ejecuta(hub.norte.db(), articulo("Hub Lija"));
    ejecuta(hub.norte.db(), articulo("Hub Cinta"));
    ejecuta(hub.norte.db(), articulo("Hub Efímero"));
    ejecuta(hub.norte.db(), "insert into clientes (cliente_id, nombre) values (-1, 'Hub Ferretería')");
    ejecuta(hub.norte.db(), "insert into dirs_clientes (dir_cli_id, cliente_id, nombre_consig, calle, es_dir_ppal)"
                            " select -1, cliente_id, 'Matriz', 'Juárez 10', 'S' from clientes where nombre = 'Hub Ferretería'");
    ejecuta(hub.norte.db(), "insert into precios_articulos (precio_articulo_id, articulo_id, precio_empresa_id, precio)"
                            " select -1, a.articulo_id, (select first 1 precio_empresa_id from precios_empresa order by nombre),"
                            " 12.5 from articulos a where a.nombre = 'Hub Lija'");
    hub.sincroniza();
    ejecuta(hub.norte.db(), "update articulos set nombre = 'Hub Cinta gris' where nombre = 'Hub Cinta'");
    ejecuta(hub.norte.db(), "delete from articulos where nombre = 'Hub Efímero'");
    // This change starts at head office, so it must reach both branches while the branch-side
    // edits travel the other way.
    ejecuta(hub.oficina.db(), "update precios_articulos set precio = 14 where articulo_id ="
                              " (select articulo_id from articulos where nombre = 'Hub Lija')");
    const std::string colaSur = cola(hub.sur);
    hub.sincroniza();

    // The northern branch holds every change, so its rows are the reference the others must match.
    const std::string esperados = articulos(hub.norte);
    EXPECT_NE(esperados.find("Hub Cinta gris"), std::string::npos);
    EXPECT_EQ(esperados.find("Efímero"), std::string::npos);
    EXPECT_EQ(articulos(hub.oficina), esperados);
    EXPECT_EQ(articulos(hub.sur), esperados);
    EXPECT_EQ(clientes(hub.oficina), clientes(hub.norte));
    EXPECT_EQ(clientes(hub.sur), clientes(hub.norte));
    EXPECT_NE(clientes(hub.sur).find("Juárez 10"), std::string::npos);
    // The head office price of 14 must have replaced the branch's 12.5.
    EXPECT_NE(precios(hub.norte).find(",14"), std::string::npos) << precios(hub.norte);
    EXPECT_EQ(precios(hub.sur), precios(hub.norte));
    EXPECT_EQ(precios(hub.oficina), precios(hub.norte));
    EXPECT_EQ(cola(hub.sur), colaSur) << "what the branch applied queued nothing";
    // The server log is printed only when some expectation failed.
    if (::testing::Test::HasFailure())
        for (const auto& l : hub.logServidor.lineas()) std::cerr << "servidor: " << l << "\n";
}

// A backlog of several batches at a branch drains in one connection: each
// pass follows the last as soon as head office has taken its batch, without
// waiting for the interval (an hour here), and every change arrives once.
TEST(Hub, UnRezagoDeVariosLotesSeVaciaEnUnaConexion) {
    Hub hub;
    // Head office and the branch hold the same data: each takes what the
    // other queued so far as received (no initial load).
    for (EmpresaPrueba* e : {&hub.oficina, &hub.norte}) {
        // For each table, both companies set the northern branch's mark to the highest queue order
        // so far, so everything already queued counts as delivered.
        ejecuta(e->db(), "delete from orb_sync_tmax where sucursal_id = " + std::to_string(Hub::kNorte));
        ejecuta(e->db(), "insert into orb_sync_tmax (sucursal_id, tabla_id, max_vexlor) select " +
                             std::to_string(Hub::kNorte) + ", t.id, coalesce((select max(x.vexlor_orden)"
                             " from orb_sync_id x where x.tabla_id = t.id), 0) from orb_sync_tablas t");
    }
    const TConfigCliente antes = ConfigCliente();
    TConfigCliente config = antes;
    // With batches of up to ten rows, the 35 articles become 10+10+10+5, which is the four sends
    // expected at the end.
    config.maximoCatalogos = 10;
    fijaConfigCliente(config);
    for (int i = 0; i < 35; ++i) ejecuta(hub.norte.db(), articulo("Hub Rezago " + std::to_string(100 + i)));
    TiemposWorker tiempos = tiemposHub();
    // A one-hour interval means only the immediate follow-up passes can drain the backlog within
    // the 60 s limit.
    tiempos.intervalo = [] { return 3600; };
    // tiemposHub() has no limit of passes per connection, so the default limit is restored.
    tiempos.pasesMaximos = TiemposWorker{}.pasesMaximos;
    hub.tiemposWorker = tiempos;
    const std::string rezago =
        "select count(*), count(distinct nombre) from articulos where nombre starting with 'Hub Rezago '";
    const std::string marca = "select max_vexlor from orb_sync_tmax where sucursal_id = 2 and tabla_id ="
                              " (select id from orb_sync_tablas where nombre = 'ARTICULOS')";
    const std::string ultima = "select max(vexlor_orden) from orb_sync_id where tabla_id ="
                               " (select id from orb_sync_tablas where nombre = 'ARTICULOS')";
    // The backlog is drained when head office has 35 distinct articles and the branch's
    // acknowledged mark (sucursal 2 is kNorte) equals its last queued order.
    const auto vaciado = [&] {
        return en(hub.oficina, rezago) == "35,35" && en(hub.norte, marca) == en(hub.norte, ultima);
    };
    BitacoraMemoria log;
    std::string final;
    const bool vacio = hub.replicaHasta(hub.norte, vaciado, {}, std::chrono::seconds(60), log, &final);
    // The previous client settings are restored right after the run, before the checks.
    fijaConfigCliente(antes);
    EXPECT_TRUE(vacio) << en(hub.oficina, rezago) << " final: " << final;
    EXPECT_EQ(en(hub.oficina, rezago), "35,35");
    int lotes = 0;
    // Each batch logs one "Enviando: ARTICULOS" line.
    for (const auto& l : log.lineas()) lotes += l == "Enviando: ARTICULOS";
    EXPECT_EQ(lotes, 4);
}
