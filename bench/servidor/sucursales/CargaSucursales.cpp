/*
 * Drives a steady stream of writes against head office and every branch database from one
 * background thread. The constructor opens an administrator connection to each database and reads
 * head office's priced article names. inicia starts the thread running ciclo, and detiene, which
 * the destructor also calls, raises the stop flag and joins the thread. ciclo turns elapsed time
 * into a count of changes due. It hands branch changes round-robin to cambiaSucursal and head
 * office changes to cambiaOficina, and both go through ejecuta. The counters and the stop flag are
 * atomics, so another thread can read them while the load runs.
 */
#include "servidor/sucursales/CargaSucursales.h"

#include <chrono>
#include <iostream>
#include <sstream>

#include "db/fb/Error.h"
#include "db/fb/Sentencia.h"
#include "support/Consultas.h"
#include "support/ServidorPruebas.h"

namespace vx::bench {
namespace {


// The three kinds of change at a branch, each an update and, when it
// found no row, an insert; :n names the row, :v is the new value.
struct Cambio {
    // Run first; ejecuta falls back to inserta only when this statement changed no row.
    const char* actualiza;
    const char* inserta;
};
// Indexed by the tipo argument of ejecuta: 0 articles, 1 prices, 2 clients. cambiaSucursal uses
// all three, cambiaOficina only 1.
const Cambio kCambios[] = {
    {"update articulos set estatus = 'A' where nombre = :n",
     "insert into articulos (articulo_id, nombre, estatus) values (-1, :n, 'A')"},
    {"update precios_articulos set precio = :v where precio_empresa_id = (select precio_empresa_id from"
     " precios_empresa where posicion = 1) and articulo_id = (select articulo_id from articulos where nombre = :n)",
     "insert into precios_articulos (precio_articulo_id, articulo_id, precio_empresa_id, precio, moneda_id)"
     " select -1, a.articulo_id, l.precio_empresa_id, :v, m.moneda_id from articulos a, precios_empresa l, monedas m"
     " where a.nombre = :n and l.posicion = 1 and m.es_moneda_local = 'S'"},
    {"update clientes set contacto1 = 'Contacto ' || :v where nombre = :n",
     "insert into clientes (cliente_id, nombre, contacto1, estatus, moneda_id, cond_pago_id, tipo_cliente_id)"
     " select -1, :n, 'Contacto ' || :v, 'A', m.moneda_id, p.cond_pago_id, t.tipo_cliente_id"
     " from monedas m, condiciones_pago p, tipos_clientes t"
     " where m.es_moneda_local = 'S' and p.nombre = 'Contado' and t.nombre = 'Mostrador'"},
};

}  // namespace

CargaSucursales::CargaSucursales(RedSucursales& red, double porSucursal, double oficina)
    : porSucursal_(porSucursal), porOficina_(oficina) {
    abreComoAdministrador(oficina_, red.oficina());
    // The result is split on ';', one article name per piece; an empty result leaves
    // articulosOficina_ empty, and then cambiaOficina does nothing.
    std::istringstream nombres(pruebas::filas(
        oficina_, "select a.nombre from articulos a where exists (select 1 from precios_articulos p where"
                  " p.articulo_id = a.articulo_id and p.precio_empresa_id = (select precio_empresa_id from precios_empresa where posicion = 1))"
                  " order by 1"));
    for (std::string n; std::getline(nombres, n, ';');) articulosOficina_.push_back(n);
    // sucursales_ and ids_ are filled in the order of red.sucursales(), so index i means the same
    // branch in both.
    for (const auto& s : red.sucursales()) {
        sucursales_.push_back(std::make_unique<fb::Database>());
        abreComoAdministrador(*sucursales_.back(), s.ruta);
        ids_.push_back(s.id);
    }
}

// Joining here keeps the thread from running on after the connections it uses are destroyed.
CargaSucursales::~CargaSucursales() { detiene(); }

// Call at most once: assigning over a joinable std::thread terminates the program.
void CargaSucursales::inicia() { hilo_ = std::thread([this] { ciclo(); }); }

void CargaSucursales::detiene() {
    parar_ = true;
    // The joinable check lets detiene run twice (explicitly and from the destructor) or when no
    // thread was started.
    if (hilo_.joinable()) hilo_.join();
}

// Runs one change in a write transaction of its own: the update, the insert only if the update
// touched no row, then commit. A database error is counted in errores_ and logged, the transaction
// is not committed, and the load carries on.
void CargaSucursales::ejecuta(fb::Database& db, int tipo, const std::string& nombre, double valor) {
    try {
        fb::Transaction t(db, pruebas::kEscritura);
        auto corre = [&](const std::string& sql) {
            fb::Statement q(t);
            q.setSQL(sql);
            q.param("n").setString(nombre);
            // :v is bound only where the statement has it, since the article statements take only
            // :n.
            if (sql.find(":v") != std::string::npos) q.param("v").setDouble(valor);
            q.exec();
            return q.rowsAffected();
        };
        // For example, the first price change of an article updates 0 rows and inserts the price;
        // later changes update that row.
        if (corre(kCambios[tipo].actualiza) == 0) corre(kCambios[tipo].inserta);
        t.commit();
    } catch (const fb::Error& e) {
        ++errores_;
        std::cerr << "carga: " << nombre << ": " << e.what() << "\n";
    }
}

// Change n of a branch: a new article, then its price, then a client; the
// prices and the clients of later rounds change rows made before.
void CargaSucursales::cambiaSucursal(std::size_t i, long n) {
    // Branch id 3 gives "S3", which prefixes every name, so each site writes only rows it owns.
    const std::string sitio = "S" + std::to_string(ids_[i]);
    const long ronda = n / 3;
    // Trace for S3: n = 0, 1, 2 (round 0) make "S3 articulo 0", price it at 10 + 1 = 11, and write
    // "S3 cliente 0" with 2. n = 3, 4, 5 (round 1) make "S3 articulo 1" but reprice articulo 0 (1
    // / 2 = 0) at 14 and rewrite cliente 0 with 5. Since ronda / 2 never exceeds ronda, the priced
    // article was created earlier in this site's sequence.
    switch (n % 3) {
        case 0: ejecuta(*sucursales_[i], 0, sitio + " articulo " + std::to_string(ronda), 0); break;
        case 1: ejecuta(*sucursales_[i], 1, sitio + " articulo " + std::to_string(ronda / 2), 10.0 + n % 97); break;
        default: ejecuta(*sucursales_[i], 2, sitio + " cliente " + std::to_string(ronda / 2), static_cast<double>(n)); break;
    }
    // Counted even when ejecuta failed; failures show separately in errores_.
    ++cambiosSucursales_;
}

void CargaSucursales::cambiaOficina(long n) {
    if (articulosOficina_.empty()) return;
    // Cycles through head office's own articles: n = 7 with 3 names picks index 1 and prices it at
    // 20 + 7 % 89 = 27.
    const std::string& articulo = articulosOficina_[static_cast<std::size_t>(n) % articulosOficina_.size()];
    ejecuta(oficina_, 1, articulo, 20.0 + n % 89);
    ++cambiosOficina_;
}

// Spreads the changes evenly over time: each tick makes what is due by then.
void CargaSucursales::ciclo() {
    using Reloj = std::chrono::steady_clock;
    const auto inicio = Reloj::now();
    long hechasSucursales = 0, hechasOficina = 0;
    std::vector<long> porSitio(sucursales_.size(), 0);
    while (!parar_) {
        // Due counts come from elapsed seconds, not from ticks, so a slow tick is caught up on the
        // next one without lowering the rate. Example: 2 branches at 0.5 changes a second after 3
        // s give 3 × 0.5 × 2 = 3 due.
        const double s = std::chrono::duration<double>(Reloj::now() - inicio).count();
        // Checking parar_ inside the loop lets detiene return without waiting out a backlog; with
        // no branches debidas stays 0 and the modulo below is never reached.
        for (const long debidas = static_cast<long>(s * porSucursal_ * sucursales_.size()); hechasSucursales < debidas && !parar_;
             ++hechasSucursales) {
            // Change k goes to branch k mod count, and porSitio keeps each branch's own sequence
            // number for cambiaSucursal.
            const std::size_t i = static_cast<std::size_t>(hechasSucursales) % sucursales_.size();
            cambiaSucursal(i, porSitio[i]++);
        }
        for (const long debidas = static_cast<long>(s * porOficina_); hechasOficina < debidas && !parar_; ++hechasOficina)
            cambiaOficina(hechasOficina);
        // The 50 ms tick bounds how long a stop takes to be noticed when nothing is due.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace vx::bench
