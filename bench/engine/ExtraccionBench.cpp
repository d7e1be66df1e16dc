// Extraction of queued article changes with references translated by name
// (the engine's statement, sent with enviaQuery), against a raw select of the
// same queue rows and article columns (references as ids) sent the same way,
// in the same run. Both go to a loopback socket whose far end reads the
// dataset blocks and discards them.
//   bench_extraccion [ARTICULOS [CAMBIOS_POR_ARTICULO]]   (10000 x 10: 100 000 changes)
#include <cstdio>
#include <string>
#include <thread>

#include "Medicion.h"
#include "db/Trdata.h"
#include "db/fb/Sentencia.h"
#include "engine/TorbSQL.h"
#include "erp/Demo.h"
#include "erp/Esquema.h"
#include "link/Transport.h"
#include "schema/Estructura.h"
#include "support/Enlace.h"
#include "support/ServidorPruebas.h"

using namespace vx;
using namespace std::chrono_literals;

namespace {

constexpr int kSucursal = 2;

// Reads dataset blocks (length line, bytes, trailer line) until the socket closes.
void descarta(SocketTcp& s) {
    s.lanzaErrores(false);
    while (!s.cerrado()) {
        const std::string linea = s.leeLinea(60s);
        if (linea.empty() || linea == "<FF>") continue;
        s.leeBytes(std::stoul(linea), 60s);
        s.leeLinea(60s);
    }
}

void preparaEmpresa(fb::Database& db, std::size_t articulos, int cambios) {
    erp::creaEmpresa(db, {.semilla = 1, .avance = {}});
    esquema::creaTablas(db);
    erp::generaDemo(db, {.semilla = 1, .articulos = articulos, .avance = {}});
    db.ejecutaDirecto("insert into orb_sync_grupos (nombre, tipo, orden) values ('Catálogos', 'C', 1)");
    db.ejecutaDirecto("insert into orb_sync_tablas (id, nombre, grupo, orden, tipo, envia, recibe) "
                      "values (1, 'ARTICULOS', 'Catálogos', 1, 'C', 'S', 'S')");
    // Every article changed `cambios` times, the changes interleaved.
    for (int i = 0; i < cambios; ++i)
        db.ejecutaDirecto("insert into orb_sync_id (tabla_id, id, d_tipo, d_nombre1, vexlor_orden) "
                          "select 1, articulo_id, 'U', nombre, gen_id(gen_vx_sync_orden, 1) from articulos");
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t articulos = argc > 1 ? std::stoul(argv[1]) : 10000;
    const int cambios = argc > 2 ? std::stoi(argv[2]) : 10;

    pruebas::BaseTemporal empresa("bench_extraccion");
    preparaEmpresa(empresa.db(), articulos, cambios);

    pruebas::ParConexion par;
    std::thread lector(descarta, std::ref(*par.servidor));
    TTransport transporte(par.cliente);
    Trdata dm;
    dm.fbDB.fileName = empresa.ruta();
    dm.fbDB.fijaParametros(pruebas::ServidorPruebas::actual().parametrosAdministrador());
    dm.fbDB.connect();
    TorbSQL sql(dm.fbDB, &par.cliente, nullptr, &transporte);
    sql.vigiaMarcas = VigiaMarcas(0ms);
    sql.MarcaSegura();

    const std::string conNombres = sql.getSQL(kSucursal, 1, "ARTICULOS", 0);
    // The same rows and columns with the references as they are stored.
    const std::string crudo = "select xx.vexlor_orden, xx.id, xx.id2, xx.d_nombre1, xx.d_nombre2, xx.d_id1, xx.d_id2, "
                              "xx.d_id3, xx.d_id4, xx.d_tipo, xx.orb_origen, a.* "
                              "from orb_sync_id xx left join articulos a on a.articulo_id=xx.id "
                              "where xx.tabla_id=1 and (a.articulo_id is not null or xx.d_tipo='D') order by 1";
    std::size_t filas = 0;
    auto envia = [&](const std::string& texto) {
        auto q = sql.creaQueryTemporal(false, "qBench");
        q->setSQL(texto);
        filas = transporte.enviaQuery(q.get(), 0, 0, false);
    };
    const double tCrudo = bench::mejorTiempo(3, [&] { envia(crudo); });
    const std::size_t filasCrudo = filas;
    const double tNombres = bench::mejorTiempo(3, [&] { envia(conNombres); });

    par.cliente.cierra();
    par.servidor->cierra();
    lector.join();

    std::printf("%zu cambios de %zu artículos (%zu en la selección cruda)\n", filas, articulos, filasCrudo);
    std::printf("con nombres: %.3f s, crudo: %.3f s\n", tNombres, tCrudo);
    const double tasa = static_cast<double>(filas) / tNombres;
    bench::figura("extraccion_articulos_filas", tasa, "rows/s");
    bench::figura("extraccion_articulos_vs_select_crudo", tasa / (static_cast<double>(filasCrudo) / tCrudo), "x");
    bench::figura("extraccion_memoria_maxima", bench::memoriaPicoMiB(), "MiB");
    return 0;
}
