// What the purge's acknowledgement rule costs: a run of TPurgeSync over a
// queue of old, acknowledged rows spread over 20 tables, against one plain
// DELETE by age of the same rows, on the same database in the same run (the
// rounds alternate and the queue is filled again before each).
//   bench_purga [FILAS]   (100000 by default)
#include <cstdio>
#include <string>

#include "Medicion.h"
#include "db/Proceso.h"
#include "services/PurgeSyncCliente.h"
#include "support/Consultas.h"
#include "support/EmpresaPrueba.h"

using namespace vx;

namespace {

constexpr int kTablas = 20;

// `n` rows 30 days old, acknowledged by branch 1 in every table.
void llenaCola(fb::Database& db, int n) {
    db.ejecutaDirecto("delete from orb_sync_id");
    db.ejecutaDirecto("execute block as declare i integer = 0; begin while (i < " + std::to_string(n) +
                      ") do begin insert into orb_sync_id (tabla_id, id, d_tipo) values (mod(:i, " +
                      std::to_string(kTablas) + ") + 1, :i, 'U'); i = i + 1; end end");
    db.ejecutaDirecto("update orb_sync_id set f_sync = current_date - 30");
    db.ejecutaDirecto("delete from orb_sync_tmax");
    // An active branch: only what active branches acknowledged may go.
    db.ejecutaDirecto("update or insert into orb_sync_sucursales (sucursal_id, nombre, estatus, tipo)"
                      " values (1, 'Uno', 'A', 'N') matching (sucursal_id)");
    db.ejecutaDirecto("insert into orb_sync_tmax (sucursal_id, tabla_id, max_vexlor) select 1, tabla_id, "
                      "max(vexlor_orden) from orb_sync_id group by tabla_id");
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::stoi(argv[1]) : 100000;
    constexpr int kRondas = 3;
    pruebas::EmpresaPrueba empresa(pruebas::NivelEmpresa::Captura);
    const auto& s = pruebas::ServidorPruebas::actual();
    fijaUsuarioReplica({s.usuario, Secreto(s.password)});
    pruebas::CarpetaTemporal logs;
    double purga = 1e9, simple = 1e9;
    for (int i = 0; i < kRondas; ++i) {
        llenaCola(empresa.db(), n);
        purga = std::min(purga, bench::mejorTiempo(1, [&] {
                             TPurgeSync(empresa.ruta(), nullptr, logs.ruta()).Execute();
                         }));
        if (pruebas::filas(empresa.db(), "select count(*) from orb_sync_id") != "0") {
            std::fprintf(stderr, "la purga dejó filas en la cola\n");
            return 1;
        }
        llenaCola(empresa.db(), n);
        simple = std::min(simple, bench::mejorTiempo(1, [&] {
                              empresa.db().ejecutaDirecto("delete from orb_sync_id where f_sync < current_date - 21");
                          }));
    }
    std::printf("%d filas de la cola en %d tablas: purga %.3f s, borrado simple %.3f s\n", n, kTablas, purga, simple);
    bench::figura("purga_cola", n / purga, "rows/s");
    bench::figura("purga_borrado_simple", n / simple, "rows/s");
    bench::figura("purga_vs_borrado_simple", simple / purga, "x");
    return 0;
}
