// The pass's list of tables with changes (ListaTablasReplica) and one
// extraction batch of article changes, with a million other rows in the
// change queue (history already acknowledged, and rows of a table nobody
// sends) against the same work on a queue that holds only the pending
// changes, in the same run and database.
//   bench_cola [FILAS_EN_COLA [CAMBIOS_PENDIENTES]]   (1 000 000, 2000)
#include <cstdio>
#include <string>

#include "Medicion.h"
#include "db/Trdata.h"
#include "db/fb/Sentencia.h"
#include "engine/TorbSQL.h"
#include "erp/Demo.h"
#include "erp/Esquema.h"
#include "schema/Estructura.h"
#include "support/ServidorPruebas.h"

using namespace vx;
using namespace std::chrono_literals;

namespace {

constexpr int kSucursal = 2;

void preparaEmpresa(fb::Database& db, int pendientes) {
    erp::creaEmpresa(db, {.semilla = 1, .avance = {}});
    esquema::creaTablas(db);  // with the queue's indexes
    erp::generaDemo(db, {.semilla = 1, .articulos = static_cast<std::size_t>(pendientes), .avance = {}});
    db.ejecutaDirecto("insert into orb_sync_grupos (nombre, tipo, orden) values ('Catálogos', 'C', 1)");
    for (const char* t : {"(1, 'ARTICULOS', 1)", "(11, 'CLIENTES', 2)", "(4, 'MONEDAS', 3)"})
        db.ejecutaDirecto(std::string("insert into orb_sync_tablas (id, nombre, orden) values ") + t);
    db.ejecutaDirecto("update orb_sync_tablas set grupo = 'Catálogos', tipo = 'C', envia = 'S', recibe = 'S'");
    db.ejecutaDirecto("insert into orb_sync_id (tabla_id, id, d_tipo, d_nombre1, vexlor_orden) "
                      "select 1, articulo_id, 'U', nombre, gen_id(gen_vx_sync_orden, 1) from articulos");
}

// `filas` rows of clients (acknowledged up to the last one) and of a table
// outside the catalogue, committed in batches.
void llenaCola(fb::Database& db, int filas) {
    constexpr int kLote = 50000;
    for (int hecho = 0; hecho < filas; hecho += kLote)
        db.ejecutaDirecto("execute block as declare i integer = 0; begin while (i < " + std::to_string(kLote) +
                          ") do begin insert into orb_sync_id (tabla_id, id, d_tipo, vexlor_orden) values "
                          "(iif(mod(:i, 2) = 0, 11, 500), :i, 'U', gen_id(gen_vx_sync_orden, 1)); i = i + 1; end end");
    db.ejecutaDirecto("insert into orb_sync_tmax (sucursal_id, tabla_id, max_vexlor) select " +
                      std::to_string(kSucursal) + ", 11, max(vexlor_orden) from orb_sync_id where tabla_id = 11");
    db.ejecutaDirecto("set statistics index idx_vx_sync_orden");
    db.ejecutaDirecto("set statistics index idx_vx_sync_orden_d");
}

// The list and one batch of the article changes; the rows read.
std::size_t pasada(TorbSQL& sql) {
    std::size_t filas = 0;
    for (fb::Statement& l = sql.ListaTablasReplica(kSucursal); !l.eof(); l.next()) ++filas;
    auto q = sql.creaQueryTemporal(true, "qLote");
    q->setSQL(sql.getSQL(kSucursal, 1, "ARTICULOS", 0));
    for (q->exec(); !q->eof(); q->next()) ++filas;
    sql.tranView().commit();
    return filas;
}

}  // namespace

int main(int argc, char** argv) {
    const int enCola = argc > 1 ? std::stoi(argv[1]) : 1000000;
    const int pendientes = argc > 2 ? std::stoi(argv[2]) : 2000;

    pruebas::BaseTemporal empresa("bench_cola");
    preparaEmpresa(empresa.db(), pendientes);

    Trdata dm;
    dm.fbDB.fileName = empresa.ruta();
    dm.fbDB.fijaParametros(pruebas::ServidorPruebas::actual().parametrosAdministrador());
    dm.fbDB.connect();
    TorbSQL sql(dm.fbDB, nullptr, nullptr, nullptr);

    std::size_t filasVacia = 0, filasLlena = 0;
    const double tVacia = bench::mejorTiempo(3, [&] { filasVacia = pasada(sql); });
    llenaCola(empresa.db(), enCola);
    const double tLlena = bench::mejorTiempo(3, [&] { filasLlena = pasada(sql); });

    std::printf("%d filas más en la cola; lista y lote: %.4f s (%zu filas) contra %.4f s (%zu filas) sin ellas\n",
                enCola, tLlena, filasLlena, tVacia, filasVacia);
    bench::figura("cola_lista_y_lote_1M_vs_cola_vacia", tLlena / tVacia, "x");
    bench::figura("cola_lista_y_lote_filas", static_cast<double>(filasLlena) / tLlena, "rows/s");
    return 0;
}
