// Creating a stand-in company and writing its demo data, against plain work
// on the same server in the same run:
//   - creating the company, per statement, against creating bare tables;
//   - demo rows per second against plain inserts of a prepared statement in
//     one transaction.
//   bench_erp_demo [ARTICULOS]   (8000 by default: about 100 000 rows)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "db/Guion.h"
#include "db/fb/Sentencia.h"
#include "erp/Demo.h"
#include "erp/Esquema.h"
#include "support/ServidorPruebas.h"

using namespace vx;
using Reloj = std::chrono::steady_clock;

namespace {

double segundosDesde(Reloj::time_point inicio) {
    return std::chrono::duration<double>(Reloj::now() - inicio).count();
}

void cifra(const char* nombre, double valor, const char* unidad) {
    std::printf("figure %s %.3f %s\n", nombre, valor, unidad);
}

// Seconds per statement of a script of `n` bare tables.
double ddlSimple(int n) {
    pruebas::BaseTemporal base("ddl");
    std::string guion;
    for (int i = 0; i < n; ++i) guion += "create table t" + std::to_string(i) + " (id integer not null primary key);\n";
    const auto inicio = Reloj::now();
    EjecutorGuion(base.db()).ejecuta(guion);
    return segundosDesde(inicio) / n;
}

// Rows per second of one prepared insert repeated in one transaction.
double insercionesSimples(std::size_t filas) {
    pruebas::BaseTemporal base("simple");
    base.ejecuta("create table simple (id integer not null primary key, nombre varchar(100), importe numeric(15,2))");
    fb::Transaction t(base.db(), {"write", "nowait", "read_committed", "rec_version"});
    fb::Statement alta(t);
    alta.setSQL("insert into simple (id, nombre, importe) values (:id, :nombre, :importe)");
    const auto inicio = Reloj::now();
    for (std::size_t i = 0; i < filas; ++i) {
        alta.param("id").setInt64(static_cast<std::int64_t>(i));
        alta.param("nombre").setString("Fila " + std::to_string(i));
        alta.param("importe").setInt64(static_cast<std::int64_t>(i % 100000), -2);
        alta.exec();
    }
    t.commit();
    return static_cast<double>(filas) / segundosDesde(inicio);
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t articulos = argc > 1 ? std::stoul(argv[1]) : 8000;

    pruebas::BaseTemporal empresa("bench_empresa");
    std::size_t sentencias = 0;
    auto inicio = Reloj::now();
    erp::creaEmpresa(empresa.db(), {.semilla = 1, .avance = [&](const std::string&, std::size_t h, std::size_t) {
                                        sentencias = h;
                                    }});
    const double crear = segundosDesde(inicio);

    inicio = Reloj::now();
    const auto resumen = erp::generaDemo(empresa.db(), {.semilla = 1, .articulos = articulos, .avance = {}});
    const double demo = segundosDesde(inicio);
    const double filasPorSegundo = static_cast<double>(resumen.total()) / demo;

    const double porSentenciaSimple = ddlSimple(100);
    const double simples = insercionesSimples(resumen.total());

    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);

    std::printf("Empresa: %zu sentencias en %.2f s\n", sentencias, crear);
    std::printf("Demo de %zu artículos: %zu filas en %.2f s\n", articulos, resumen.total(), demo);
    cifra("erp_crear_empresa", crear, "s");
    cifra("erp_crear_empresa_por_sentencia_vs_tabla_simple", crear / static_cast<double>(sentencias) / porSentenciaSimple,
          "x");
    cifra("erp_demo_filas", filasPorSegundo, "rows/s");
    cifra("erp_demo_vs_insercion_simple", filasPorSegundo / simples, "x");
    cifra("erp_demo_memoria_maxima", static_cast<double>(uso.ru_maxrss) / 1024.0, "MiB");
    return 0;
}
