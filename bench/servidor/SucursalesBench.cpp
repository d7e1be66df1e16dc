// Many branches through one head office: N branch databases (default 50)
// replicate through one VexlorServidor on loopback, every branch's client
// program a process of its own, while every branch changes articles, prices
// and clients at a steady rate and head office changes prices. Afterwards
// every catalogue table of every branch must equal head office's.
//
// The network is made once under a cache folder (VEXLOR_BENCH_CACHE, else
// the temporary folder) and brought in step there; each run works on a copy.
//
//   bench_sucursales [--sucursales N] [--segundos S] [--ritmo R] [--oficina R]
//                    [--limite S] [--articulos N]
//
// Figures: changes a second through the hub (each change counted once per
// database it reached, over the time until every branch was equal), the raw
// rate of the same writes into one database, pass time at head office
// (median, 99th percentile), the server's memory and threads, head office's
// Firebird connections, and errors (must be 0).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <thread>

#include "Medicion.h"
#include "db/fb/Sentencia.h"
#include "schema/VerificaBase.h"
#include "support/Consultas.h"
#include "support/ServidorPruebas.h"
#include "servidor/sucursales/CargaSucursales.h"
#include "servidor/sucursales/CorridaRed.h"
#include "servidor/sucursales/RedSucursales.h"

using namespace vx;
using namespace vx::bench;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

struct Opciones {
    int sucursales = 50;
    int segundos = 60;       // of load
    double ritmo = 0.2;      // changes a second at each branch
    double oficina = 2;      // price changes a second at head office
    int limite = 900;        // seconds to wait for every branch to be equal
    int articulos = 30;      // demo articles at head office
};

Opciones leeOpciones(int argc, char** argv) {
    Opciones o;
    std::map<std::string, std::string> v;
    for (int i = 1; i + 1 < argc; i += 2) v[argv[i]] = argv[i + 1];
    if (v.count("--sucursales")) o.sucursales = std::max(1, std::stoi(v["--sucursales"]));
    if (v.count("--segundos")) o.segundos = std::stoi(v["--segundos"]);
    if (v.count("--ritmo")) o.ritmo = std::stod(v["--ritmo"]);
    if (v.count("--oficina")) o.oficina = std::stod(v["--oficina"]);
    if (v.count("--limite")) o.limite = std::stoi(v["--limite"]);
    if (v.count("--articulos")) o.articulos = std::stoi(v["--articulos"]);
    return o;
}

fs::path carpetaCache(const Opciones& o) {
    const char* propia = std::getenv("VEXLOR_BENCH_CACHE");
    const fs::path base = propia && *propia ? fs::path(propia)
                                            : fs::temp_directory_path() / ("vexlor-bench-sucursales-" + std::to_string(::getuid()));
    return base / ("n" + std::to_string(o.sucursales) + "-a" + std::to_string(o.articulos) + "-" +
                   esquema::kVersionEstructura);
}

// Waits until every branch equals head office; false at the limit. `muestra` runs meanwhile.
template <typename F>
bool esperaIguales(CorridaRed& corrida, std::chrono::seconds limite, F&& muestra) {
    const auto fin = std::chrono::steady_clock::now() + limite;
    std::vector<std::string> d;
    while (!(d = corrida.desiguales()).empty()) {
        if (std::chrono::steady_clock::now() >= fin) {
            for (const auto& l : corrida.desiguales(true)) std::cerr << "desigual: " << l << "\n";
            return false;
        }
        std::cerr << d.size() << " sucursales aún no están al día (" << d.front() << ")\n";
        muestra();
        std::this_thread::sleep_for(5s);
    }
    return true;
}

// The network made and brought in step once, in the cache folder.
bool preparaCache(RedSucursales& red, const Opciones& o) {
    if (red.lista()) return true;
    std::cerr << "Se crea la red de " << o.sucursales << " sucursales en " << red.carpeta() << "\n";
    fs::remove_all(red.carpeta());
    fs::create_directories(red.carpeta());
    fs::permissions(red.carpeta(), fs::perms::all);
    red.construye(o.articulos);
    CorridaRed corrida(red);
    if (!corrida.inicio() || !esperaIguales(corrida, std::chrono::seconds(o.limite * 4), [] {})) return false;
    corrida.termina();
    red.marcaLista();
    return true;
}

double percentil(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// The same number of single-row writes straight into one database, committed
// in batches of 100: what the hub's work costs without replication.
double ritmoCrudo(const std::string& ruta, long filas) {
    fb::Database db;
    abreComoAdministrador(db, ruta);
    const auto ids = pruebas::filas(db, "select list(precio_articulo_id) from precios_articulos");
    std::vector<long> lista;
    for (std::size_t i = 0; i < ids.size();) {
        const auto j = ids.find(',', i);
        lista.push_back(std::stol(ids.substr(i, j - i)));
        i = j == std::string::npos ? ids.size() : j + 1;
    }
    const double s = mejorTiempo(1, [&] {
        fb::Transaction t(db, pruebas::kEscritura);
        fb::Statement q(t);
        q.setSQL("update precios_articulos set precio = :p where precio_articulo_id = :id");
        for (long i = 0; i < filas; ++i) {
            q.param("p").setDouble(1.0 + static_cast<double>(i % 1000));
            q.param("id").setInt64(lista[static_cast<std::size_t>(i) % lista.size()]);
            q.exec();
            if (i % 100 == 99) t.commitRetaining();
        }
        t.commit();
    });
    return static_cast<double>(filas) / s;
}

}  // namespace

int main(int argc, char** argv) {
    const Opciones o = leeOpciones(argc, argv);
    RedSucursales cache(carpetaCache(o), o.sucursales);
    if (!preparaCache(cache, o)) {
        std::cerr << "no se pudo poner en sincronía la red de la caché\n";
        return 1;
    }
    pruebas::CarpetaTemporal carpeta;
    RedSucursales red = cache.copia(carpeta.ruta() / "red");

    CorridaRed corrida(red);
    if (!corrida.inicio()) return 1;
    MuestraServidor pico;
    auto muestra = [&] {
        const auto m = corrida.muestra();
        pico.memoriaMiB = std::max(pico.memoriaMiB, m.memoriaMiB);
        pico.hilos = std::max(pico.hilos, m.hilos);
        pico.conexionesBase = std::max(pico.conexionesBase, m.conexionesBase);
    };
    CargaSucursales carga(red, o.ritmo, o.oficina);
    const auto t0 = std::chrono::steady_clock::now();
    carga.inicia();
    for (auto fin = t0 + std::chrono::seconds(o.segundos); std::chrono::steady_clock::now() < fin;) {
        muestra();
        std::this_thread::sleep_for(2s);
    }
    carga.detiene();
    const bool iguales = esperaIguales(corrida, std::chrono::seconds(o.limite), muestra);
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const auto pasadas = corrida.pasadas();
    const auto errores = corrida.errores();
    const double memoriaPico = corrida.memoriaPicoServidorMiB();
    corrida.termina();
    for (const auto& e : errores) std::cerr << e << "\n";

    const long n = o.sucursales;
    // A branch's change reaches head office and the other branches; head office's reaches every branch.
    const long aplicados = carga.cambiosSucursales() * n + carga.cambiosOficina() * n;
    const double porSegundo = static_cast<double>(aplicados) / t;
    const double crudo = ritmoCrudo(red.oficina(), std::max(aplicados, 1000L));
    std::cout << o.sucursales << " sucursales, " << carga.cambiosSucursales() << " cambios en sucursales y "
              << carga.cambiosOficina() << " en la oficina durante " << o.segundos << " s; todas al día a los " << t
              << " s; " << pasadas.size() << " pasadas\n";
    figura("sucursales_cambios_por_segundo", porSegundo, "rows/s");
    figura("sucursales_crudo_por_segundo", crudo, "rows/s");
    figura("sucursales_vs_crudo", porSegundo / crudo, "x");
    figura("sucursales_pasada_mediana", percentil(pasadas, 0.5), "ms");
    figura("sucursales_pasada_p99", percentil(pasadas, 0.99), "ms");
    figura("sucursales_servidor_memoria_pico", memoriaPico, "MiB");
    figura("sucursales_servidor_hilos", pico.hilos, "threads");
    figura("sucursales_conexiones_firebird", pico.conexionesBase, "connections");
    const long fallos = static_cast<long>(errores.size()) + carga.errores() + (iguales ? 0 : 1);
    figura("sucursales_errores", static_cast<double>(fallos), "errors");
    return fallos == 0 ? 0 : 1;
}
