// End to end: article changes made at a branch reach head office through
// the server program (its own process) over loopback, against the raw
// pipeline of the same rows: one select at the branch and the same inserts
// with the ids known, in one transaction, at a copy of head office.
// Figures: the rate, the ratio, and the peak memory of client and server.
// Then the same number of changes queued at once drains with the product's
// timings (a pass every 10 s, ten passes per connection), against the time
// end to end: a backlog must not wait for the interval between batches.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>

#include "Medicion.h"
#include "servidor/ServidorAparte.h"
#include "support/AjustesServidorPrueba.h"
#include "support/Consultas.h"

using namespace vx;
using namespace vx::pruebas;
using namespace std::chrono_literals;

namespace {

int numero(fb::Database& db, const std::string& sql) { return std::stoi(filas(db, sql)); }

// The line every benchmark article belongs to (a reference by name).
void creaLinea(fb::Database& db) {
    ejecuta(db, "insert into grupos_lineas (grupo_linea_id, nombre) values (-1, 'Bench grupo')");
    ejecuta(db, "insert into lineas_articulos (linea_articulo_id, nombre, grupo_linea_id) select -1, 'Bench línea',"
                " grupo_linea_id from grupos_lineas where nombre = 'Bench grupo'");
}

void creaArticulos(fb::Database& db, int n, const std::string& prefijo) {
    fb::Transaction t(db, kEscritura);
    fb::Statement q(t, "qMasivo", {.revisaParametros = false});  // a PSQL body
    q.setSQL("execute block as declare i integer = 0; declare l integer; begin"
             " select linea_articulo_id from lineas_articulos where nombre = 'Bench línea' into :l;"
             " while (i < " + std::to_string(n) + ") do begin"
             " insert into articulos (articulo_id, nombre, estatus, linea_articulo_id, unidad_venta)"
             " values (-1, '" + prefijo + "' || :i, 'A', :l, 'PZA'); i = i + 1; end end");
    q.exec();
    t.commit();
}

// Select at the branch, insert at the copy with the ids known; the rows moved.
std::size_t crudo(fb::Database& origen, fb::Database& destino) {
    struct Fila {
        std::string nombre, estatus, unidad;
        int linea;
    };
    std::vector<Fila> filasLeidas;
    {
        fb::Transaction t(origen, {"read", "read_committed", "rec_version"});
        fb::Statement q(t);
        q.setSQL("select a.nombre, a.estatus, a.unidad_venta, l.nombre from articulos a"
                 " join lineas_articulos l on l.linea_articulo_id = a.linea_articulo_id"
                 " where a.nombre starting with 'Bench '");
        q.exec();
        for (; !q.eof(); q.next())
            filasLeidas.push_back({q.field(0u).asString(), q.field(1u).asString(), q.field(2u).asString(), 0});
        t.commit();
    }
    fb::Transaction t(destino, kEscritura);
    fb::Statement linea(t);
    linea.setSQL("select linea_articulo_id from lineas_articulos where nombre = 'Bench línea'");
    linea.exec();
    const int idLinea = linea.field(0u).asInt();
    linea.close();
    fb::Statement q(t);
    q.setSQL("insert into articulos (articulo_id, nombre, estatus, linea_articulo_id, unidad_venta)"
             " values (-1, :n, :e, :l, :u)");
    for (const auto& f : filasLeidas) {
        q.param("n").setString(f.nombre);
        q.param("e").setString(f.estatus);
        q.param("l").setInt(idLinea);
        q.param("u").setString(f.unidad);
        q.exec();
    }
    t.commit();
    return filasLeidas.size();
}

// The articles of `prefijo` at head office reached `n`.
std::function<bool()> llegan(Hub& hub, const std::string& prefijo, int n) {
    return [&hub, prefijo, n] {
        return numero(hub.oficina.db(), "select count(*) from articulos where nombre starting with '" + prefijo + "'") >= n;
    };
}

// Connections of the branch's worker with the product's timings until
// `listo`; a connection that ends with "-Continua-" is followed by the next
// half a second later, as the desktop program does. Seconds taken, or a
// negative value when the backlog did not drain.
double drena(Hub& hub, const std::string& puerto, const std::function<bool()>& listo) {
    TiemposWorker producto;
    producto.intervalo = [] { return 10; };
    producto.marcaSegura = 0ms;  // as end to end
    hub.tiemposWorker = producto;
    const auto t0 = std::chrono::steady_clock::now();
    while (!listo()) {
        BitacoraMemoria log;
        std::string final;
        if (hub.replicaHasta(hub.norte, listo, puerto, 1800s, log, &final)) break;
        if (final != "-Continua-") {
            for (const auto& l : log.lineas()) std::cerr << "cliente: " << l << "\n";
            return -1;
        }
        std::this_thread::sleep_for(500ms);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    // The number of changes (100 000 unless given).
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    Hub hub(false);
    bench::ServidorAparte servidor(hub);
    const std::string& puerto = servidor.puerto();
    creaLinea(hub.norte.db());
    hub.pasada(hub.norte, 3, puerto);  // the initial load, and the line reaches head office
    creaArticulos(hub.norte.db(), n, "Bench ");

    const auto llegaron = llegan(hub, "Bench ", n);
    const auto t0 = std::chrono::steady_clock::now();
    BitacoraMemoria cliente;
    if (!hub.replicaHasta(hub.norte, llegaron, puerto, 1800s, cliente, nullptr)) {
        std::cerr << "no llegaron los " << n << " artículos\n" << servidor.salida();
        for (const auto& l : cliente.lineas()) std::cerr << "cliente: " << l << "\n";
        return 1;
    }
    const double extremo = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double memoriaCliente = bench::memoriaPicoMiB();
    const double memoriaServidor = servidor.memoriaPicoMiB();
    creaArticulos(hub.norte.db(), n, "Drenado ");
    const double drenado = drena(hub, puerto, llegan(hub, "Drenado ", n));
    if (drenado < 0) {
        std::cerr << "el rezago de " << n << " cambios no se vació\n" << servidor.salida();
        return 1;
    }
    servidor.termina();
    // Where the time went, as the server logged it.
    std::istringstream registro(servidor.salida());
    for (std::string l; std::getline(registro, l);)
        if (l.find("ARTICULOS") != std::string::npos || l.find("Guardando") != std::string::npos) std::cout << l << "\n";

    EmpresaPrueba copia(NivelEmpresa::Captura, 0);
    creaLinea(copia.db());
    std::size_t movidas = 0;
    const double base = bench::mejorTiempo(1, [&] { movidas = crudo(hub.norte.db(), copia.db()); });
    if (movidas != static_cast<std::size_t>(n)) {
        std::cerr << "el canal crudo movió " << movidas << " filas de " << n << "\n";
        return 1;
    }

    std::cout << n << " cambios de artículos: de punta a punta " << extremo << " s, canal crudo " << base << " s\n";
    bench::figura("extremo_cambios_por_segundo", n / extremo, "rows/s");
    bench::figura("extremo_vs_crudo", base / extremo, "x");
    bench::figura("extremo_memoria_cliente", memoriaCliente, "MiB");
    bench::figura("extremo_memoria_servidor", memoriaServidor, "MiB");
    std::cout << n << " cambios en cola con una pasada cada 10 s: se vacían en " << drenado << " s\n";
    bench::figura("drenado_segundos", drenado, "s");
    bench::figura("drenado_vs_extremo", drenado / extremo, "x");
    return 0;
}
