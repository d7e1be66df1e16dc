/*
 * Writes the whole demo into a new company in one transaction. genera moves the generators, starts
 * the transaction, reads the keys of the starting data, then writes catalogues, articles, clients,
 * suppliers, initial stock, tickets, returns and inventory exits, and finally sets the next
 * folios. Each step stores the keys it receives in vectors indexed by business number, such as
 * articulos_[i] or ventas_[i], so later steps find rows by number even though rows are written in
 * shuffled order. Every choice hashes a Serie and a row number, never the seed. The seed only
 * shuffles write order and moves the generators.
 */
#include <numeric>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "db/fb/Sentencia.h"
#include "erp/Demo.h"
#include "erp/demo/Alta.h"
#include "erp/demo/Azar.h"
#include "erp/demo/DocumentosIn.h"
#include "erp/demo/Tickets.h"
#include "erp/demo/Valores.h"

namespace vx::erp {
namespace {

using namespace demo;

// Series of the choices made for documents (see Azar.h).
enum Serie : std::uint64_t {
    // Each kind of choice has its own series value, starting at 101, so different kinds of choice
    // for the same row number draw unrelated values.
    kOrden = 101, kCliente, kProveedor, kPartidas, kArticulo, kUnidades, kFormaCobro, kHoraVenta, kHoraEntrada,
    kHoraSalida, kDevolucion
};

constexpr std::size_t kPartidasPorEntrada = 50;

// Keys of the company's starting data that the demo refers to.
struct Base {
    std::int64_t moneda, iva, eventual, condPago, condPagoCp, tipoCliente, tipoProv, almacenGeneral;
    std::int64_t rolArticulo, rolBarras, rolCliente, rolProveedor, listaPrecio, listaMayoreo;
    std::int64_t efectivo, tarjeta, entradaAjuste, salidaAjuste;
    std::vector<std::int64_t> ciudades, estados, zonas;
};

// What a return needs to know of the ticket it returns.
struct Venta {
    // primeraPartida is the key of the ticket's first line and primerArticulo its article number;
    // a return links to and gives back that line.
    std::int64_t id = 0, cliente = 0, primeraPartida = 0;
    std::size_t caja = 0, dia = 0, primerArticulo = 0;
};

class GeneradorDemo {
public:
    // tr_ is built here but started in genera. The members are initialized in declaration order:
    // db_, o_, t_, tr_.
    GeneradorDemo(fb::Database& db, const OpcionesDemo& opciones)
        : db_(db), o_(opciones), t_(opciones.articulos), tr_(db, {"write", "nowait", "read_committed", "rec_version"}) {}

    ResumenDemo genera() {
        // The generators move before any insert, so every key the demo assigns is shifted by the
        // seed.
        desplazaGeneradores(db_, o_.semilla);
        tr_.start();
        leeBase();
        catalogos();
        articulos();
        clientes();
        proveedores();
        existenciasIniciales();
        ventas();
        devoluciones();
        salidas();
        actualizaFolios();
        tr_.commit();
        // resumen_ is moved out, so genera is called once per generator.
        return std::move(resumen_);
    }

private:
    // Reading what is already there.
    std::int64_t id(const std::string& sql) {
        fb::Statement q(tr_);
        q.setSQL(sql);
        q.exec();
        // A query with no row or a NULL value means the starting data lack that item, and the demo
        // stops.
        if (q.eof() || q.field(0u).isNull()) throw std::runtime_error("La empresa no tiene: " + sql);
        return q.field(0u).asInt64();
    }
    std::vector<std::int64_t> ids(const std::string& sql) {
        fb::Statement q(tr_);
        q.setSQL(sql);
        std::vector<std::int64_t> r;
        for (q.exec(); !q.eof(); q.next()) r.push_back(q.field(0u).asInt64());
        return r;
    }

    void leeBase() {
        fb::Statement articulos(tr_);
        articulos.setSQL("select first 1 1 from articulos");
        articulos.exec();
        // Any existing article stops the demo, so running it a second time fails here instead of
        // writing rows again.
        if (!articulos.eof())
            throw std::runtime_error("La empresa ya tiene artículos: los datos de demostración van en una empresa nueva");
        b_.moneda = id("select moneda_id from monedas where es_moneda_local = 'S'");
        b_.iva = id("select impuesto_id from impuestos where nombre = 'IVA 16%'");
        b_.eventual = id("select cast(valor as integer) from preferencia_empresa('CLIENTE_EVENTUAL_PV_ID')");
        b_.condPago = id("select cond_pago_id from condiciones_pago where nombre = 'Contado'");
        b_.condPagoCp = id("select cond_pago_id from condiciones_pago_cp where nombre = 'Crédito 30 días'");
        b_.tipoCliente = id("select tipo_cliente_id from tipos_clientes where nombre = 'Mostrador'");
        b_.tipoProv = id("select tipo_prov_id from tipos_prov where nombre = 'Nacional'");
        b_.almacenGeneral = id("select almacen_id from almacenes where es_predet = 'S'");
        b_.rolArticulo = id("select rol_clave_art_id from roles_claves_articulos where es_ppal = 'S'");
        b_.rolBarras = id("select rol_clave_art_id from roles_claves_articulos where nombre = 'Código de barras'");
        b_.rolCliente = id("select rol_clave_cli_id from roles_claves_clientes where es_ppal = 'S'");
        b_.rolProveedor = id("select rol_clave_prov_id from roles_claves_proveedores where es_ppal = 'S'");
        b_.listaPrecio = id("select precio_empresa_id from precios_empresa where posicion = 1");
        b_.listaMayoreo = id("select precio_empresa_id from precios_empresa where posicion = 2");
        b_.efectivo = id("select forma_cobro_id from formas_cobro where nombre = 'Efectivo'");
        b_.tarjeta = id("select forma_cobro_id from formas_cobro where nombre = 'Tarjeta de crédito'");
        b_.entradaAjuste = id("select concepto_in_id from conceptos_in where nombre = 'Entrada por ajuste'");
        b_.salidaAjuste = id("select concepto_in_id from conceptos_in where nombre = 'Salida por ajuste'");
        b_.ciudades = ids("select ciudad_id from ciudades order by nombre");
        // States are read from the cities table in the same order as the cities, so the same index
        // gives a city and its state.
        b_.estados = ids("select estado_id from ciudades order by nombre");
        b_.zonas = ids("select zona_cliente_id from zonas_clientes order by nombre");
    }

    void avanza(const char* etapa, std::size_t hechas, std::size_t total) {
        // Progress is reported every 500 rows and at the end. For a total of 1200, the reports
        // come at 500, 1000 and 1200.
        if (o_.avance && (hechas % 500 == 0 || hechas == total)) o_.avance(etapa, hechas, total);
    }
    // The order in which the rows of one kind are written: shuffled by the seed.
    std::vector<std::size_t> orden(std::size_t n, Serie serie) const {
        // Seed 0 keeps the natural order. Any other seed shuffles with azar(seed, serie), so each
        // kind of row gets its own order from the same seed.
        return ordenAleatorio(n, o_.semilla ? azar(o_.semilla, serie) : 0);
    }

    void catalogos() {
        Alta grupo(tr_, resumen_, "GRUPOS_LINEAS",
                   "insert into grupos_lineas (grupo_linea_id, nombre) values (-1, :n) returning grupo_linea_id");
        Alta linea(tr_, resumen_, "LINEAS_ARTICULOS",
                   "insert into lineas_articulos (linea_articulo_id, nombre, grupo_linea_id)"
                   " values (-1, :n, :g) returning linea_articulo_id");
        for (std::size_t g = 0; g < t_.grupos; ++g) {
            grupo["n"].setString(nombreGrupo(g));
            const auto idGrupo = grupo.ejecuta();
            for (std::size_t l = 3 * g; l < 3 * g + 3; ++l) {
                linea["n"].setString(nombreLinea(l));
                linea["g"].setInt64(idGrupo);
                lineas_.push_back(linea.ejecuta());
            }
        }
        Alta almacen(tr_, resumen_, "ALMACENES",
                     "insert into almacenes (almacen_id, nombre, nombre_abrev) values (-1, :n, :a)"
                     " returning almacen_id");
        // Slot 0 is the existing default warehouse and the new ones follow, so almacenes_ has
        // t_.almacenes + 1 entries.
        almacenes_.push_back(b_.almacenGeneral);
        for (std::size_t a = 1; a <= t_.almacenes; ++a) {
            almacen["n"].setString(nombreAlmacen(a));
            almacen["a"].setString("BOD" + std::to_string(a));
            almacenes_.push_back(almacen.ejecuta());
        }
        cajas();
    }

    void cajas() {
        Alta caja(tr_, resumen_, "CAJAS",
                  "insert into cajas (caja_id, nombre, almacen_id) values (-1, :n, :a) returning caja_id");
        Alta cajero(tr_, resumen_, "CAJEROS",
                    "insert into cajeros (cajero_id, nombre, usuario) values (-1, :n, :u) returning cajero_id");
        Alta folios(tr_, resumen_, "FOLIOS_CAJAS",
                    "insert into folios_cajas (caja_id, tipo_docto, serie) values (:c, :t, :s)");
        for (std::size_t c = 0; c < t_.cajas; ++c) {
            caja["n"].setString(nombreCaja(c));
            caja["a"].setInt64(almacenDeCaja(c));
            cajas_.push_back(caja.ejecuta());
            cajero["n"].setString("Cajero de la " + nombreCaja(c));
            cajero["u"].setString(usuarioCajero(c));
            cajeros_.push_back(cajero.ejecuta());
            // Each register gets two folio series: V for sales, and the same series with "D" added
            // for returns.
            for (const char* tipo : {"V", "D"}) {
                folios["c"].setInt64(cajas_.back());
                folios["t"].setString(tipo);
                folios["s"].setString(serieDe(c, *tipo));
                folios.ejecuta();
            }
        }
    }
    // Registers cycle over all warehouses. With 3 warehouses, register 4 uses almacenes_[1].
    std::int64_t almacenDeCaja(std::size_t c) const { return almacenes_[c % almacenes_.size()]; }
    static std::string serieDe(std::size_t caja, char tipo) {
        return serieCaja(caja) + (tipo == 'D' ? "D" : "");
    }

    void articulos() {
        Alta articulo(tr_, resumen_, "ARTICULOS",
                      "insert into articulos (articulo_id, nombre, es_almacenable, linea_articulo_id, unidad_venta,"
                      " costo_ultima_compra, fecha_ultima_compra) values (-1, :n, 'S', :l, 'Pieza', :c, :f)"
                      " returning articulo_id");
        Alta clave(tr_, resumen_, "CLAVES_ARTICULOS",
                   "insert into claves_articulos (clave_articulo_id, clave_articulo, articulo_id, rol_clave_art_id)"
                   " values (-1, :c, :a, :r)");
        Alta precio(tr_, resumen_, "PRECIOS_ARTICULOS",
                    "insert into precios_articulos (precio_articulo_id, articulo_id, precio_empresa_id, precio,"
                    " moneda_id) values (-1, :a, :l, :p, :m)");
        Alta impuesto(tr_, resumen_, "IMPUESTOS_ARTICULOS",
                      "insert into impuestos_articulos (impuesto_art_id, articulo_id, impuesto_id) values (-1, :a, :i)");
        // The vector is sized first so a shuffled write can store its key at the article's own
        // number.
        articulos_.assign(t_.articulos, 0);
        std::size_t hechas = 0;
        for (std::size_t i : orden(t_.articulos, kOrden)) {
            articulo["n"].setString(nombreArticulo(i));
            articulo["l"].setInt64(lineas_[lineaDeArticulo(i, t_)]);
            articulo["c"].setInt64(costoCentavos(i), -2);
            articulo["f"].setDiaNumero(diaDemo(0));
            const auto id = articulos_[i] = articulo.ejecuta();
            escribeClave(clave, claveArticulo(i), id, b_.rolArticulo);
            // Only even-numbered articles also get a barcode key.
            if (i % 2 == 0) escribeClave(clave, codigoBarras(i), id, b_.rolBarras);
            for (auto [lista, porCiento] : {std::pair{b_.listaPrecio, 100}, std::pair{b_.listaMayoreo, 90}}) {
                precio["a"].setInt64(id);
                precio["l"].setInt64(lista);
                // The wholesale price is 90% with integer division. For example, 1005 cents gives
                // 904, not 904.5.
                precio["p"].setInt64(precioCentavos(i) * porCiento / 100, -2);
                precio["m"].setInt64(b_.moneda);
                precio.ejecuta();
            }
            impuesto["a"].setInt64(id);
            impuesto["i"].setInt64(b_.iva);
            impuesto.ejecuta();
            avanza("Artículos", ++hechas, t_.articulos);
        }
    }
    static void escribeClave(Alta& alta, const std::string& clave, std::int64_t dueno, std::int64_t rol) {
        alta["c"].setString(clave);
        alta["a"].setInt64(dueno);
        alta["r"].setInt64(rol);
        alta.ejecuta();
    }

    void clientes() {
        Alta cliente(tr_, resumen_, "CLIENTES",
                     "insert into clientes (cliente_id, nombre, estatus, moneda_id, cond_pago_id, tipo_cliente_id,"
                     " zona_cliente_id, limite_credito) values (-1, :n, 'A', :m, :c, :t, :z, 20000)"
                     " returning cliente_id");
        Alta clave(tr_, resumen_, "CLAVES_CLIENTES",
                   "insert into claves_clientes (clave_cliente_id, clave_cliente, cliente_id, rol_clave_cli_id)"
                   " values (-1, :c, :a, :r)");
        Alta direccion(tr_, resumen_, "DIRS_CLIENTES",
                       "insert into dirs_clientes (dir_cli_id, cliente_id, nombre_consig, calle, ciudad_id, estado_id,"
                       " codigo_postal, es_dir_ppal) values (-1, :c, 'Dirección principal', :calle, :ciudad, :estado,"
                       " :cp, 'S')");
        clientes_.assign(t_.clientes, 0);
        std::size_t hechas = 0;
        for (std::size_t i : orden(t_.clientes, kCliente)) {
            cliente["n"].setString(nombreCliente(i));
            cliente["m"].setInt64(b_.moneda);
            cliente["c"].setInt64(b_.condPago);
            cliente["t"].setInt64(b_.tipoCliente);
            cliente["z"].setInt64(b_.zonas[i % b_.zonas.size()]);
            const auto id = clientes_[i] = cliente.ejecuta();
            escribeClave(clave, claveCliente(i), id, b_.rolCliente);
            direccion["c"].setInt64(id);
            direccion["calle"].setString(calleCliente(i));
            direccion["ciudad"].setInt64(b_.ciudades[i % b_.ciudades.size()]);
            direccion["estado"].setInt64(b_.estados[i % b_.estados.size()]);
            // Postal codes cycle through 44100 to 44999.
            direccion["cp"].setString(std::to_string(44100 + i % 900));
            direccion.ejecuta();
            avanza("Clientes", ++hechas, t_.clientes);
        }
    }

    void proveedores() {
        Alta proveedor(tr_, resumen_, "PROVEEDORES",
                       "insert into proveedores (proveedor_id, nombre, estatus, moneda_id, cond_pago_id, tipo_prov_id,"
                       " ciudad_id) values (-1, :n, 'A', :m, :c, :t, :ciudad) returning proveedor_id");
        Alta clave(tr_, resumen_, "CLAVES_PROVEEDORES",
                   "insert into claves_proveedores (clave_prov_id, clave_prov, proveedor_id, rol_clave_prov_id)"
                   " values (-1, :c, :a, :r)");
        for (std::size_t i : orden(t_.proveedores, kProveedor)) {
            proveedor["n"].setString(nombreProveedor(i));
            proveedor["m"].setInt64(b_.moneda);
            proveedor["c"].setInt64(b_.condPagoCp);
            proveedor["t"].setInt64(b_.tipoProv);
            proveedor["ciudad"].setInt64(b_.ciudades[i % b_.ciudades.size()]);
            // Supplier keys are not kept, because no later step refers to suppliers.
            escribeClave(clave, claveProveedor(i), proveedor.ejecuta(), b_.rolProveedor);
        }
    }

    // Every article enters every warehouse on the first day, in documents of
    // 50 lines.
    void existenciasIniciales() {
        DocumentosIn documentos(tr_, resumen_);
        // Documents per warehouse are rounded up. For example, 120 articles give three documents
        // of 50, 50 and 20 lines in each warehouse, including the default one.
        const std::size_t porAlmacen = (t_.articulos + kPartidasPorEntrada - 1) / kPartidasPorEntrada;
        const std::size_t total = porAlmacen * almacenes_.size();
        std::size_t hechas = 0;
        for (std::size_t n : orden(total, kHoraEntrada)) {
            // With porAlmacen = 3, n = 4 means warehouse 1 and a first article of 50. Folio EA n+1
            // numbers documents 1 to total across warehouses.
            const std::size_t almacen = n / porAlmacen, primero = n % porAlmacen * kPartidasPorEntrada;
            std::vector<Partida> partidas;
            for (std::size_t i = primero; i < std::min(primero + kPartidasPorEntrada, t_.articulos); ++i)
                partidas.push_back({i, static_cast<std::int64_t>(entre(kUnidades, i * 7 + almacen, 20, 200))});
            documentos.escribe(b_.entradaAjuste, almacenes_[almacen], folio("EA", n + 1), 'E', diaDemo(0),
                               horaDemo(kHoraEntrada, n), partidas, articulos_);
            avanza("Existencias iniciales", ++hechas, total);
        }
        // The next entry folio, written later by actualizaFolios, is one past the last folio used.
        sigEntrada_ = total + 1;
    }

    void salidas() {
        DocumentosIn documentos(tr_, resumen_);
        std::size_t hechas = 0;
        for (std::size_t n : orden(t_.salidas, kHoraSalida)) {
            std::vector<Partida> partidas;
            // The offset 1000003 moves the exits' row numbers away from the tickets' in the shared
            // series kPartidas, kArticulo and kUnidades. Each exit has 1 to 3 lines of 1 to 3
            // units.
            for (std::size_t k = 0; k < entre(kPartidas, n + 1000003, 1, 3); ++k)
                partidas.push_back({azar(kArticulo, n * 8 + k + 1000003) % t_.articulos,
                                    static_cast<std::int64_t>(entre(kUnidades, n * 8 + k + 1000003, 1, 3))});
            documentos.escribe(b_.salidaAjuste, almacenes_[n % almacenes_.size()], folio("SA", n + 1), 'S',
                               diaDemo(1 + n * (t_.dias - 1) / t_.salidas), horaDemo(kHoraSalida, n),
                               partidas, articulos_);
            avanza("Salidas de inventario", ++hechas, t_.salidas);
        }
    }

    // Ticket i is number i / cajas of register i % cajas.
    std::size_t diaDeVenta(std::size_t i) const { return 1 + i * (t_.dias - 1) / t_.ventas; }

    Ticket ticketDeVenta(std::size_t i) const {
        const std::size_t caja = i % t_.cajas;
        // With 4 registers, ticket 10 belongs to register 2 and gets folio 3. Every tenth ticket
        // has a real client and the others the casual client. About one in three ticket numbers is
        // paid by card.
        Ticket t{'V',
                 folio(serieDe(caja, 'V'), i / t_.cajas + 1),
                 cajas_[caja],
                 cajeros_[caja],
                 i % 10 == 0 ? clientes_[azar(kCliente, i) % t_.clientes] : b_.eventual,
                 almacenDeCaja(caja),
                 azar(kFormaCobro, i) % 3 == 0 ? b_.tarjeta : b_.efectivo,
                 diaDemo(diaDeVenta(i)),
                 horaDemo(kHoraVenta, i),
                 {}};
        // Each ticket has 1 to 5 lines of 1 to 5 units, and the articles are drawn per line.
        for (std::size_t k = 0; k < entre(kPartidas, i, 1, 5); ++k)
            t.partidas.push_back(
                {azar(kArticulo, i * 8 + k) % t_.articulos, static_cast<std::int64_t>(entre(kUnidades, i * 8 + k, 1, 5))});
        return t;
    }

    void ventas() {
        Tickets tickets(tr_, resumen_, b_.moneda, b_.iva);
        fb::Statement aplica(tr_);
        aplica.setSQL("execute procedure aplica_vta_pv :id, 'S', 'P', 'S', :eventual");
        // The records are sized first so returns can find each ticket by its number, whatever
        // order the tickets were written in.
        ventas_.assign(t_.ventas, {});
        std::size_t hechas = 0;
        for (std::size_t i : orden(t_.ventas, kHoraVenta)) {
            const auto ticket = ticketDeVenta(i);
            const auto [id, primera] = tickets.escribe(ticket, articulos_);
            ventas_[i] = {id, ticket.cliente, primera, i % t_.cajas, diaDeVenta(i), ticket.partidas.front().articulo};
            aplica.param("id").setInt64(id);
            aplica.param("eventual").setInt64(b_.eventual);
            // Each ticket is applied right after it is written, with the casual client's key
            // passed along.
            aplica.exec();
            avanza("Tickets", ++hechas, t_.ventas);
        }
    }

    // Return r gives back one unit of the first line of ticket 25 r; the returns
    // of each register are numbered in the order of r.
    void numeraDevoluciones() {
        devueltos_.assign(t_.cajas, 0);
        // Return r takes ticket 25r. With 4 registers, tickets 0, 25, 50 and 75 fall on registers
        // 0 to 3 and each gets number 1, while ticket 100 is register 0's number 2.
        for (std::size_t r = 0; r < t_.devoluciones; ++r) numeroDevolucion_.push_back(++devueltos_[ventas_[r * 25].caja]);
    }

    void devoluciones() {
        // Numbering happens before the shuffled writes, so return folios follow r and not the
        // write order. This step needs ventas_, so it must run after ventas.
        numeraDevoluciones();
        Tickets tickets(tr_, resumen_, b_.moneda, b_.iva);
        Alta liga(tr_, resumen_, "DOCTOS_PV_LIGAS",
                  "insert into doctos_pv_ligas (docto_pv_liga_id, docto_pv_fte_id, docto_pv_dest_id)"
                  " values (-1, :fte, :dest) returning docto_pv_liga_id");
        Alta ligaPartida(tr_, resumen_, "DOCTOS_PV_LIGAS_DET",
                         "insert into doctos_pv_ligas_det (docto_pv_liga_id, docto_pv_det_fte_id, docto_pv_det_dest_id,"
                         " unidades) values (:liga, :fte, :dest, 1)");
        fb::Statement aplica(tr_), recalcula(tr_);
        aplica.setSQL("execute procedure aplica_devvta_pv :id, 'S', 'P', 'S', :eventual");
        recalcula.setSQL("execute procedure recalc_estatus_docto_pv :id");
        std::size_t hechas = 0;
        for (std::size_t r : orden(t_.devoluciones, kDevolucion)) {
            const Venta& venta = ventas_[r * 25];
            const Ticket ticket{'D',
                                folio(serieDe(venta.caja, 'D'), numeroDevolucion_[r]),
                                cajas_[venta.caja],
                                cajeros_[venta.caja],
                                venta.cliente,
                                almacenDeCaja(venta.caja),
                                b_.efectivo,
                                diaDemo(venta.dia),
                                0.875,  // 21:00
                                {{venta.primerArticulo, 1}}};
            const auto [id, partida] = tickets.escribe(ticket, articulos_);
            liga["fte"].setInt64(venta.id);
            liga["dest"].setInt64(id);
            // The link header is written first, because the line link needs its key. The line link
            // ties the sale's first line to the return line for one unit.
            ligaPartida["liga"].setInt64(liga.ejecuta());
            ligaPartida["fte"].setInt64(venta.primeraPartida);
            ligaPartida["dest"].setInt64(partida);
            ligaPartida.ejecuta();
            aplica.param("id").setInt64(id);
            aplica.param("eventual").setInt64(b_.eventual);
            aplica.exec();
            recalcula.param("id").setInt64(venta.id);
            // The original ticket's status is recalculated after the return is applied.
            recalcula.exec();
            avanza("Devoluciones", ++hechas, t_.devoluciones);
        }
    }

    // The next folios of the concepts and registers used.
    void actualizaFolios() {
        fb::Statement concepto(tr_), caja(tr_);
        concepto.setSQL("update conceptos_in set sig_folio = :f where concepto_in_id = :c");
        for (auto [id, serie, siguiente] : {std::tuple{b_.entradaAjuste, "EA", sigEntrada_},
                                            std::tuple{b_.salidaAjuste, "SA", t_.salidas + 1}}) {
            concepto.param("f").setString(folio(serie, siguiente));
            concepto.param("c").setInt64(id);
            concepto.exec();
        }
        caja.setSQL("update folios_cajas set consecutivo = :n where caja_id = :c and tipo_docto = :t");
        for (std::size_t c = 0; c < t_.cajas; ++c) {
            // Tickets are dealt across registers in turn, so the first ventas % cajas registers
            // get one more. For example, 10 tickets on 4 registers give 3, 3, 2 and 2, which are
            // also the last folio numbers used.
            const std::size_t vendidos = t_.ventas / t_.cajas + (c < t_.ventas % t_.cajas ? 1 : 0);
            for (auto [tipo, n] : {std::pair{"V", vendidos}, std::pair{"D", devueltos_[c]}}) {
                caja.param("n").setInt64(static_cast<std::int64_t>(n));
                caja.param("c").setInt64(cajas_[c]);
                caja.param("t").setString(tipo);
                caja.exec();
            }
        }
    }

    fb::Database& db_;
    const OpcionesDemo& o_;
    const Tamano t_;
    fb::Transaction tr_;
    ResumenDemo resumen_;
    Base b_{};
    std::vector<std::int64_t> lineas_, almacenes_, cajas_, cajeros_, articulos_, clientes_;
    std::vector<Venta> ventas_;
    // devueltos_ counts returns per register, and numeroDevolucion_ holds each return's folio
    // number by r.
    std::vector<std::size_t> devueltos_, numeroDevolucion_;
    std::size_t sigEntrada_ = 1;
};

}  // namespace

std::size_t ResumenDemo::total() const {
    // The total is the sum of rows over every table in the summary.
    return std::accumulate(filas.begin(), filas.end(), std::size_t{0},
                           [](std::size_t s, const auto& f) { return s + f.second; });
}

// A fresh generator is built for each call, so genera runs only once per generator.
ResumenDemo generaDemo(fb::Database& db, const OpcionesDemo& opciones) {
    return GeneradorDemo(db, opciones).genera();
}

}  // namespace vx::erp
