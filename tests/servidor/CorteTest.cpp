/*
 * Checks that replication survives a link cut at any byte of a pass. One clean pass through
 * ProxyCorte measures how many bytes a pass with one change each way takes. Then, 100 times, a new
 * article is added on each side, a pass is cut at a random byte within that length, and an uncut
 * pass follows. After every round each side must hold exactly one copy of the other's article. At
 * the end, the acknowledged mark of table 1 must equal the highest queued mark on both databases.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <random>

#include "servidor/Hub.h"
#include "support/Consultas.h"
#include "support/ProxyCorte.h"

using namespace vx;
using namespace vx::pruebas;

namespace {

// The query must return a single number, because std::stoi throws on anything else.
int numero(EmpresaPrueba& e, const std::string& sql) { return std::stoi(en(e, sql)); }

// The acknowledged mark of a table equals the highest queued mark of it.
void marcasIguales(EmpresaPrueba& e, int sucursal, int tabla) {
    const std::string t = std::to_string(tabla);
    EXPECT_EQ(en(e, "select max_vexlor from orb_sync_tmax where sucursal_id = " + std::to_string(sucursal) +
                        " and tabla_id = " + t),
              en(e, "select max(vexlor_orden) from orb_sync_id where tabla_id = " + t));
}

}  // namespace

// The link cut at any byte of a pass: once it is back, every change has
// arrived exactly once on each side and the marks agree.
TEST(Corte, CadaCambioLlegaUnaVezAunqueElEnlaceSeCorteEnCualquierByte) {
    Hub hub;
    hub.pasada(hub.norte, 3);
    ProxyCorte proxy(std::stoi(hub.puertoServidor()));

    // How long a pass with a change each way is on the wire.
    ejecuta(hub.norte.db(), "insert into articulos (articulo_id, nombre, estatus) values (-1, 'Corte medida', 'A')");
    ejecuta(hub.oficina.db(), "insert into articulos (articulo_id, nombre, estatus) values (-1, 'Oficina medida', 'A')");
    auto inicio = std::chrono::steady_clock::now();
    // This pass runs through the proxy, so relevados() counts the bytes it relayed; that count
    // bounds the range of cut points.
    hub.pasada(hub.norte, 2, proxy.puerto());
    const std::size_t largo = proxy.relevados();
    std::cerr << "pasada: " << largo << " bytes, "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count()
              << " ms\n";
    ASSERT_GT(largo, 500u);

    // A fixed seed makes every run cut at the same positions, so a failure can be repeated.
    std::mt19937 azar(20261213);
    // The range includes largo itself, and later passes can be shorter, so some cut points fall
    // after the last byte and leave that pass whole; that is why the test only requires most
    // passes to be cut.
    std::uniform_int_distribution<std::size_t> byte(0, largo);
    constexpr int kCortes = 100;
    int cortados = 0;
    for (int i = 0; i < kCortes; ++i) {
        const std::string n = std::to_string(i);
        ejecuta(hub.norte.db(), "insert into articulos (articulo_id, nombre, estatus) values (-1, 'Corte " + n + "', 'A')");
        ejecuta(hub.oficina.db(), "insert into articulos (articulo_id, nombre, estatus) values (-1, 'Oficina " + n + "', 'A')");
        proxy.cortaEn(byte(azar));
        hub.pasada(hub.norte, 2, proxy.puerto());
        // corto() is added as 0 or 1, so cortados counts the passes that were actually
        // interrupted.
        cortados += proxy.corto();
        proxy.cortaEn(std::nullopt);
        // An uncut pass right after the cut one must finish the work, so that each round's count
        // of exactly 1 proves nothing was lost or applied twice.
        hub.pasada(hub.norte, 2, proxy.puerto());
        ASSERT_EQ(numero(hub.oficina, "select count(*) from articulos where nombre = 'Corte " + n + "'"), 1) << i;
        ASSERT_EQ(numero(hub.norte, "select count(*) from articulos where nombre = 'Oficina " + n + "'"), 1) << i;
    }
    EXPECT_GT(cortados, kCortes / 2) << "most passes were really cut";
    // The extra 1 is the "Corte medida" article from the measuring pass, which also starts with
    // "Corte ".
    EXPECT_EQ(numero(hub.oficina, "select count(*) from articulos where nombre starting with 'Corte '"), kCortes + 1);
    EXPECT_EQ(numero(hub.norte, "select count(*) from articulos where nombre starting with 'Oficina '"), kCortes + 1);
    marcasIguales(hub.norte, Hub::kNorte, 1);
    marcasIguales(hub.oficina, Hub::kNorte, 1);
}
