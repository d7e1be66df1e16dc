// The apply of received article rows (guardaDatos: each row's own key
// looked up, its line and group resolved by name, written with UPDATE OR
// INSERT, a savepoint-free batch committed at every progress report), against
// the raw rate of the same UPDATE OR INSERT with every id already known,
// executed in one transaction on the same connection, in the same run. The
// rows come from the extraction statement of a second database whose ids
// differ, received as the branch receives them. Both runs insert the rows
// into an empty article table.
//   bench_aplicacion [ARTICULOS]   (100 000; the memory figure always applies 10 000)
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

#include "Medicion.h"
#include "core/Texto.h"
#include "db/Trdata.h"
#include "db/Util.h"
#include "db/fb/Sentencia.h"
#include "engine/TorbSQL.h"
#include "engine/aplicacion/ValoresFila.h"
#include "erp/Esquema.h"
#include "link/Transport.h"
#include "schema/Estructura.h"
#include "support/Consultas.h"
#include "support/Enlace.h"
#include "support/ServidorPruebas.h"

using namespace vx;
using namespace std::chrono_literals;

namespace {

constexpr int kSucursal = 2;
constexpr std::size_t kFilasMemoria = 10000;

// The seed moves the key generators, so the two sides' ids differ; the
// articles carry a second reference, to their group.
void preparaEmpresa(fb::Database& db, std::uint32_t semilla) {
    erp::creaEmpresa(db, {.semilla = semilla, .avance = {}});
    esquema::creaTablas(db);
    db.ejecutaDirecto("alter table articulos add grupo_linea_id integer references grupos_lineas");
    db.ejecutaDirecto("execute block as declare i integer = 0; begin while (i < 10) do begin "
                      "insert into grupos_lineas (grupo_linea_id, nombre) values (-1, 'Grupo ' || :i); i = i + 1; end end");
    db.ejecutaDirecto("execute block as declare i integer = 0; begin while (i < 50) do begin "
                      "insert into lineas_articulos (linea_articulo_id, nombre, grupo_linea_id) select -1, 'Línea ' || :i, "
                      "grupo_linea_id from grupos_lineas where nombre = 'Grupo ' || mod(:i, 10); i = i + 1; end end");
}

void preparaArticulos(fb::Database& db, std::size_t articulos) {
    db.ejecutaDirecto("execute block as declare i integer = 0; begin while (i < " + std::to_string(articulos) +
                      ") do begin insert into articulos (articulo_id, nombre, estatus, linea_articulo_id, "
                      "grupo_linea_id, unidad_venta, peso_unitario) select -1, 'Artículo ' || lpad(:i, 7, '0'), 'A', "
                      "l.linea_articulo_id, l.grupo_linea_id, 'PZA', 1.5 from lineas_articulos l where l.nombre = "
                      "'Línea ' || mod(:i, 50); i = i + 1; end end");
    db.ejecutaDirecto("insert into orb_sync_grupos (nombre, tipo, orden) values ('Catálogos', 'C', 1)");
    db.ejecutaDirecto("insert into orb_sync_tablas (id, nombre, grupo, orden, tipo, envia, recibe) "
                      "values (1, 'ARTICULOS', 'Catálogos', 1, 'C', 'S', 'S')");
    db.ejecutaDirecto("insert into orb_sync_id (tabla_id, id, d_tipo, d_nombre1, vexlor_orden) "
                      "select 1, articulo_id, 'U', nombre, gen_id(gen_vx_sync_orden, 1) from articulos order by nombre");
}

struct Motor {
    Trdata dm;
    std::unique_ptr<TorbSQL> sql;
    Motor(const std::string& ruta, TTransport* t) {
        dm.fbDB.fileName = ruta;
        dm.fbDB.fijaParametros(pruebas::ServidorPruebas::actual().parametrosAdministrador());
        dm.fbDB.connect();
        sql = std::make_unique<TorbSQL>(dm.fbDB, nullptr, nullptr, t);
        sql->vigiaMarcas = VigiaMarcas(0ms);
    }
};

// The head office's queued changes as the branch receives them.
std::unique_ptr<TablaMemoria> extrae(Motor& origen, int limite) {
    pruebas::ParConexion par;
    TTransport envia(*par.servidor), recibe(par.cliente);
    recibe.tiempos.recepcion = 600s;
    origen.sql->eTsp = &envia;
    origen.sql->MarcaSegura();
    auto datos = std::make_unique<TablaMemoria>("ARTICULOS");
    std::thread emisor([&] {
        auto q = origen.sql->creaQueryTemporal(false, "qBench");
        q->setSQL(origen.sql->getSQL(kSucursal, 1, "ARTICULOS", limite));
        envia.enviaQuery(q.get(), 0, 0, true);
        origen.sql->TRollback();
    });
    recibe.recibeDataSet(*datos, true, false);
    emisor.join();
    return datos;
}

// The same write with the ids known: the line's and group's local ids by
// name, the article's key -1 (new).
double crudo(Motor& destino, TablaMemoria& datos) {
    TorbSQL& m = *destino.sql;
    std::map<std::string, int> lineas, grupos;
    auto q = m.creaQueryTemporal(false, "qIds");
    q->setSQL("select nombre, linea_articulo_id from lineas_articulos");
    for (q->exec(); !q->eof(); q->next()) lineas[q->field(0u).asString()] = q->field(1u).asInt();
    q->setSQL("select nombre, grupo_linea_id from grupos_lineas");
    for (q->exec(); !q->eof(); q->next()) grupos[q->field(0u).asString()] = q->field(1u).asInt();
    m.TCommit();

    std::vector<std::string> columnas, parametros;
    std::vector<int> posiciones;
    for (const auto& c : m.get_FF("ARTICULOS")) {
        if (c == "ARTICULO_ID") continue;
        int p = datos.indiceCampo(c);
        if (p < 0) p = datos.indiceCampo(c + "_1");
        if (p < 0) continue;
        columnas.push_back(citaIdentificador(c));
        posiciones.push_back(p);
    }
    columnas.push_back("\"ARTICULO_ID\"");
    for (std::size_t i = 0; i < columnas.size(); ++i) parametros.push_back(":P" + std::to_string(i));
    fb::Statement w(m.tranUpd(), "qCrudo");
    std::string lista, valores;
    for (std::size_t i = 0; i < columnas.size(); ++i) {
        lista += (i ? ", " : "") + columnas[i];
        valores += (i ? "," : "") + parametros[i];
    }
    w.setSQL("UPDATE OR INSERT INTO \"ARTICULOS\"\r\n(" + lista + ")\r\nVALUES(" + valores +
             ")\r\nRETURNING \"ARTICULO_ID\"");
    const int colLinea = datos.indiceCampo("LINEA_ARTICULO_ID_1"), colGrupo = datos.indiceCampo("GRUPO_LINEA_ID_1");
    return bench::mejorTiempo(1, [&] {
        m.tranUpd().asegura();
        for (datos.primero(); !datos.eof(); datos.siguiente()) {
            for (std::size_t i = 0; i < posiciones.size(); ++i) {
                const int p = posiciones[i];
                if (p == colLinea) w.param(i).setInt(lineas[datos.campo(static_cast<std::size_t>(p)).asString()]);
                else if (p == colGrupo) w.param(i).setInt(grupos[datos.campo(static_cast<std::size_t>(p)).asString()]);
                else asignaCelda(w.param(i), datos.campo(static_cast<std::size_t>(p)));
            }
            w.param(posiciones.size()).setInt(-1);
            w.exec();
            w.close();
        }
        m.tranUpd().commit();
    });
}

double aplica(Motor& destino, TablaMemoria& datos) {
    return bench::mejorTiempo(1, [&] {
        destino.sql->mFKdato.vacia();
        destino.sql->guardaDatos(1, "ARTICULOS", datos, "", kSucursal, true);
        destino.sql->TRollback();
    });
}

// Empties the article table and collects the deleted versions, so that
// neither run pays for the garbage of the one before.
void vacia(Motor& destino, fb::Database& administrador, const std::string& ruta) {
    destino.sql->TRollback();
    if (destino.sql->tranView().active()) destino.sql->tranView().commit();
    destino.dm.fbDB.ejecutaDirecto("delete from articulos");
    pruebas::filas(administrador, "select count(*) from articulos");
    // The server collects garbage in the background: a sweep finishes it
    // now instead of during the next run.
    const std::string barrido = "gfix -sweep '" + ruta + "'";
    if (std::system(barrido.c_str()) != 0) std::fprintf(stderr, "no fue posible barrer %s\n", ruta.c_str());
}

// Reads and drops what the apply sends ("MAX" with its parameters, "PING").
void descarta(SocketTcp& s) {
    s.lanzaErrores(false);
    while (!s.cerrado()) s.leeLinea(600s);
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t articulos = argc > 1 ? std::stoul(argv[1]) : 100000;

    pruebas::BaseTemporal baseOrigen("bench_aplicacion_origen"), baseDestino("bench_aplicacion_destino");
    preparaEmpresa(baseOrigen.db(), 1);
    preparaEmpresa(baseDestino.db(), 2);
    preparaArticulos(baseOrigen.db(), articulos);

    pruebas::ParConexion par;
    std::thread lector(descarta, std::ref(*par.servidor));
    TTransport transporte(par.cliente);
    Motor origen(baseOrigen.ruta(), nullptr), destino(baseDestino.ruta(), &transporte);

    // Memory while a 10 000-row dataset is received and applied.
    {
        auto datos = extrae(origen, static_cast<int>(kFilasMemoria));
        aplica(destino, *datos);
    }
    const double memoria = bench::memoriaPicoMiB();
    vacia(destino, baseDestino.db(), baseDestino.ruta());

    auto datos = extrae(origen, 0);
    const double tCrudo = crudo(destino, *datos);
    vacia(destino, baseDestino.db(), baseDestino.ruta());
    const double tAplica = aplica(destino, *datos);
    const std::string aplicadas = pruebas::filas(baseDestino.db(), "select count(*) from articulos a join lineas_articulos l on "
                                                                    "l.linea_articulo_id = a.linea_articulo_id join grupos_lineas g on g.grupo_linea_id = a.grupo_linea_id");

    par.cliente.cierra();
    par.servidor->cierra();
    lector.join();

    const double filas = static_cast<double>(datos->numFilas());
    std::printf("%zu artículos aplicados (%s con línea y grupo); aplicación: %.3f s, crudo: %.3f s\n",
                datos->numFilas(), aplicadas.c_str(), tAplica, tCrudo);
    bench::figura("aplicacion_filas", filas / tAplica, "rows/s");
    bench::figura("aplicacion_crudo_filas", filas / tCrudo, "rows/s");
    bench::figura("aplicacion_vs_crudo", tCrudo / tAplica, "x");
    bench::figura("aplicacion_memoria_pico", memoria, "MiB");
    return 0;
}
