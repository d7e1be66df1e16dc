/*
 * Prepares two articles to be merged and spreads them over tickets, prices, stock, monthly
 * balances, client and supplier keys and physical counts, so that many unique keys collide. It
 * also takes snapshots for comparing the database before and after. preparaParFusion writes the
 * data. fotoBase, referenciasDe and totalesDe read in read-only snapshot transactions and find the
 * article columns through the system catalogue. suma adds two sets of totals key by key.
 */
#include "support/FusionPrueba.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <variant>

#include "db/fb/Sentencia.h"
#include "support/Consultas.h"
#include "support/TicketPrueba.h"

namespace vx::pruebas {
namespace {

using Valor = std::variant<std::int64_t, std::string>;
using Parametros = std::map<std::string, Valor>;

void fija(fb::Statement& q, const Parametros& prm) {
    for (const auto& [n, v] : prm) {
        // Integers are bound as int64 and everything else as text.
        if (const auto* i = std::get_if<std::int64_t>(&v)) q.param(n).setInt64(*i);
        else q.param(n).setString(std::get<std::string>(v));
    }
}

// The first column of the first row (0 when none).
std::int64_t entero(fb::Transaction& t, const std::string& sql, const Parametros& prm = {}) {
    fb::Statement q(t);
    q.setSQL(sql);
    fija(q, prm);
    q.exec();
    return q.eof() ? 0 : q.field(0u).asInt64();
}

void ejecutaCon(fb::Transaction& t, const std::string& sql, const Parametros& prm) {
    fb::Statement q(t);
    q.setSQL(sql);
    fija(q, prm);
    q.exec();
}

// The id of the row of `tabla` named `nombre`, made when missing (a fixed
// table of the test, never from outside).
std::int64_t porNombre(fb::Transaction& t, const std::string& tabla, const std::string& id,
                       const std::string& nombre) {
    const std::string sql = "select " + id + " from " + tabla + " where nombre = :n";
    // A found id of 0 counts as missing, and a new row is inserted; table and column names are
    // spliced into the SQL text.
    if (const auto r = entero(t, sql, {{"n", nombre}})) return r;
    return entero(t, "insert into " + tabla + " (" + id + ", nombre) values (-1, :n) returning " + id,
                  {{"n", nombre}});
}

// Only looks the article up; a missing one gives 0.
std::int64_t articulo(fb::Transaction& t, const std::string& nombre) {
    return entero(t, "select articulo_id from articulos where nombre = :n", {{"n", nombre}});
}

void haceTickets(fb::Database& db, const std::string& uno, const std::string& dos, char serie) {
    const std::string s(1, serie);
    TicketPrueba a;
    a.folio = s + "00000001";
    a.folioFiscal = 0;
    // The first ticket has three lines and the second only the second article. Each folio is the
    // series letter plus a number, so serie 'A' gives "A00000001" and "A00000002".
    a.lineas = {{uno, 2, 15050, s + "-SERIE-UNO"}, {dos, 1, 10000, s + "-SERIE-DOS"}, {"Clavos de pruebas", 10, 125, ""}};
    haceTicket(db, a);
    TicketPrueba b;
    b.folio = s + "00000002";
    b.folioFiscal = 0;
    b.lineas = {{dos, 3, 10000, s + "-SERIE-DOS-2"}};
    haceTicket(db, b);
}

// Names an owners table, its id column and the name prefix that each owner letter is appended to.
struct Dueno {
    const char* tabla;
    const char* id;
    const char* nombre;  // "X" and "Y" follow it
};

// Rows of a table keyed by (article, owner): owner X holds both articles,
// owner Y the duplicate alone; their key text is "X-UNO", "X-DOS", "Y-DOS".
void colisionPorDueno(fb::Transaction& t, const ParFusion& par, const std::string& insercion, const Dueno& dueno) {
    for (const auto& [letra, articulos] :
         {std::pair{"X", std::vector{std::pair{par.uno, "UNO"}, std::pair{par.dos, "DOS"}}},
          std::pair{"Y", std::vector{std::pair{par.dos, "DOS"}}}}) {
        // Example: prefix "Cliente de fusión " with letter "X" looks up or makes "Cliente de
        // fusión X".
        const std::int64_t d = porNombre(t, dueno.tabla, dueno.id, dueno.nombre + std::string(letra));
        for (const auto& [art, sufijo] : articulos)
            ejecutaCon(t, insercion + " values (-1, :a, :d, :k)", {{"a", art}, {"d", d}, {"k", letra + std::string("-") + sufijo}});
    }
}

// Both articles under every key that can collide, one side only elsewhere.
void datosDelPar(fb::Transaction& t, const ParFusion& par, char serie) {
    // Uses the lowest warehouse id and the lowest price-list id.
    const std::int64_t almacen = entero(t, "select min(almacen_id) from almacenes");
    const std::int64_t lista = entero(t, "select min(precio_empresa_id) from precios_empresa");
    for (const auto& [art, precio] : {std::pair{par.uno, std::int64_t{120}}, std::pair{par.dos, std::int64_t{99}}})
        ejecutaCon(t,
                   "update or insert into precios_articulos (precio_articulo_id, articulo_id, precio_empresa_id, precio)"
                   " values (-1, :a, :l, :p) matching (articulo_id, precio_empresa_id)",
                   {{"a", art}, {"l", lista}, {"p", precio}});
    // The timestamp literal is left open after the tens digit of the day; each insert appends the
    // last digit and the time.
    const std::string existencia =
        "insert into orb_existencias (articulo_id, sucursal_id, existencia, costo, f_actualiza)"
        " values (:a, :s, :e, :c, timestamp '2024-03-0";
    // The first article has stock at branch 1 and the second at branches 1 and 2, so branch 1
    // holds both.
    ejecutaCon(t, existencia + "1 10:00:00')", {{"a", par.uno}, {"s", 1}, {"e", 5}, {"c", 50}});
    ejecutaCon(t, existencia + "2 10:00:00')", {{"a", par.dos}, {"s", 1}, {"e", 3}, {"c", 30}});
    ejecutaCon(t, existencia + "3 10:00:00')", {{"a", par.dos}, {"s", 2}, {"e", 7}, {"c", 70}});
    const std::string saldo =
        "update or insert into saldos_in (articulo_id, almacen_id, ano, mes, ultimo_dia, entradas_unidades,"
        " salidas_unidades, entradas_costo, salidas_costo) values (:a, :alm, 2020, :m, :d, :eu, :su, :ec, :sc)"
        " matching (articulo_id, almacen_id, ano, mes)";
    // Both articles have a balance for month 1 of the same warehouse and year; only the second has
    // month 2.
    ejecutaCon(t, saldo, {{"a", par.uno}, {"alm", almacen}, {"m", 1}, {"d", "2020-01-20"}, {"eu", 10}, {"su", 2}, {"ec", 100}, {"sc", 20}});
    ejecutaCon(t, saldo, {{"a", par.dos}, {"alm", almacen}, {"m", 1}, {"d", "2020-01-28"}, {"eu", 4}, {"su", 1}, {"ec", 40}, {"sc", 10}});
    ejecutaCon(t, saldo, {{"a", par.dos}, {"alm", almacen}, {"m", 2}, {"d", "2020-02-10"}, {"eu", 6}, {"su", 0}, {"ec", 60}, {"sc", 0}});
    // Client keys and purchase prices: both articles under one owner (a
    // collision on the unique key), the duplicate alone under another.
    colisionPorDueno(t, par, "insert into articulos_clientes (art_cli_id, articulo_id, cliente_id, clave_articulo_cliente)",
                     {"clientes", "cliente_id", "Cliente de fusión "});
    colisionPorDueno(t, par, "insert into precios_compra (precio_compra_id, articulo_id, proveedor_id, clave_articulo_prov)",
                     {"proveedores", "proveedor_id", "Proveedor de fusión "});
    // Physical counts: one holds both articles, another the duplicate alone.
    const std::string conteo = "insert into doctos_invfis (docto_invfis_id, almacen_id, folio, fecha)"
                               " values (-1, :alm, :f, date '2024-03-01') returning docto_invfis_id";
    const std::string linea = "insert into doctos_invfis_det (docto_invfis_det_id, docto_invfis_id, articulo_id, unidades)"
                              " values (-1, :c, :a, :u)";
    const std::string s(1, serie);
    // The returning clause gives the new count's id to the lines that follow.
    const std::int64_t c1 = entero(t, conteo, {{"alm", almacen}, {"f", s + "00000001"}});
    ejecutaCon(t, linea, {{"c", c1}, {"a", par.uno}, {"u", 5}});
    ejecutaCon(t, linea, {{"c", c1}, {"a", par.dos}, {"u", 3}});
    const std::int64_t c2 = entero(t, conteo, {{"alm", almacen}, {"f", s + "00000002"}});
    ejecutaCon(t, linea, {{"c", c2}, {"a", par.dos}, {"u", 2}});
}

struct Referencia {
    std::string tabla, columna;
};

// Article columns of base tables, found independently of the code under test.
std::vector<Referencia> referencias(fb::Transaction& t) {
    fb::Statement q(t);
    // Lists every column of user base tables that is named ARTICULO_ID or is a segment of a
    // foreign key whose referenced unique key is on ARTICULOS; trim strips the padding of
    // catalogue names.
    q.setSQL("select trim(f.rdb$relation_name), trim(f.rdb$field_name) from rdb$relation_fields f"
             " join rdb$relations r on r.rdb$relation_name = f.rdb$relation_name"
             " where r.rdb$view_blr is null and coalesce(r.rdb$system_flag, 0) = 0 and ("
             "   f.rdb$field_name = 'ARTICULO_ID' or exists (select 1 from rdb$relation_constraints a"
             "     join rdb$ref_constraints b on b.rdb$constraint_name = a.rdb$constraint_name"
             "     join rdb$relation_constraints c on c.rdb$constraint_name = b.rdb$const_name_uq"
             "     join rdb$index_segments s on s.rdb$index_name = a.rdb$index_name"
             "     where a.rdb$relation_name = f.rdb$relation_name and s.rdb$field_name = f.rdb$field_name"
             "       and c.rdb$relation_name = 'ARTICULOS'))"
             " order by 1, 2");
    std::vector<Referencia> r;
    for (q.exec(); !q.eof(); q.next()) r.push_back({q.field(0u).asString(), q.field(1u).asString()});
    return r;
}

// Every user table that is not a view, sorted by name.
std::vector<std::string> tablasBase(fb::Transaction& t) {
    fb::Statement q(t);
    q.setSQL("select trim(rdb$relation_name) from rdb$relations"
             " where rdb$view_blr is null and coalesce(rdb$system_flag, 0) = 0 order by 1");
    std::vector<std::string> r;
    for (q.exec(); !q.eof(); q.next()) r.push_back(q.field(0u).asString());
    return r;
}

}  // namespace

ParFusion preparaParFusion(fb::Database& db, const std::string& uno, const std::string& dos, char serie) {
    haceTickets(db, uno, dos, serie);
    fb::Transaction t(db, kEscritura);
    const ParFusion par{articulo(t, uno), articulo(t, dos)};
    datosDelPar(t, par, serie);
    t.commit();
    return par;
}

std::vector<std::string> fotoBase(fb::Database& db, const std::set<std::int64_t>& sin) {
    // A read-only concurrency transaction, so every table is read as of one moment.
    fb::Transaction t(db, {"read", "concurrency"});
    std::map<std::string, std::vector<std::string>> columnasArticulo;
    for (const auto& r : referencias(t)) columnasArticulo[r.tabla].push_back(r.columna);
    std::vector<std::string> foto;
    for (const std::string& tabla : tablasBase(t)) {
        fb::Statement q(t);
        q.setSQL("select * from \"" + tabla + "\"");
        for (q.exec(); !q.eof(); q.next()) {
            bool fuera = false;
            // A row is skipped when any of its article columns holds an id in `sin`; a null never
            // causes a skip.
            for (const std::string& c : columnasArticulo[tabla])
                fuera = fuera || (!q.field(c).isNull() && sin.count(q.field(c).asInt64()));
            if (fuera) continue;
            // Each row becomes "TABLE|v1|v2|...", with null written as "<null>".
            std::string fila = tabla;
            for (unsigned i = 0; i < q.fieldCount(); ++i)
                fila += "|" + (q.field(i).isNull() ? std::string("<null>") : q.field(i).asString());
            foto.push_back(std::move(fila));
        }
    }
    t.commit();
    // Sorted so the snapshot does not depend on the order in which the server returns rows.
    std::sort(foto.begin(), foto.end());
    return foto;
}

std::map<std::string, int> referenciasDe(fb::Database& db, std::int64_t articulo) {
    fb::Transaction t(db, {"read", "concurrency"});
    std::map<std::string, int> r;
    for (const auto& ref : referencias(t)) {
        // One count per article column, with names quoted as the catalogue gives them.
        const auto n = entero(t, "select count(*) from \"" + ref.tabla + "\" where \"" + ref.columna + "\" = :a",
                              {{"a", articulo}});
        // Only columns that hold the article appear, keyed "TABLE.COLUMN".
        if (n) r[ref.tabla + "." + ref.columna] = static_cast<int>(n);
    }
    t.commit();
    return r;
}

Totales totalesDe(fb::Database& db, std::int64_t articulo) {
    fb::Transaction t(db, {"read", "concurrency"});
    Totales r;
    auto lee = [&](const std::string& sql, const std::string& prefijo) {
        fb::Statement q(t);
        q.setSQL(sql);
        q.param("a").setInt64(articulo);
        for (q.exec(); !q.eof(); q.next()) {
            std::vector<std::int64_t> v;
            // Each value after the key column is scaled by 10000 and rounded, so 2.5 becomes 25000
            // and values to four decimals compare exactly.
            for (unsigned i = 1; i < q.fieldCount(); ++i) v.push_back(std::llround(q.field(i).asDouble() * 10000));
            // The key is the prefix plus the first column, e.g. "ORB_EXISTENCIAS 2" for branch 2;
            // a later row with the same key replaces an earlier one.
            r[prefijo + q.field(0u).asString()] = v;
        }
    };
    lee("select almacen_id || '/' || ano || '/' || mes, entradas_unidades, salidas_unidades, entradas_costo,"
        " salidas_costo from saldos_in where articulo_id = :a", "SALDOS_IN ");
    lee("select sucursal_id, existencia, costo from orb_existencias where articulo_id = :a", "ORB_EXISTENCIAS ");
    lee("select docto_invfis_id, unidades from doctos_invfis_det where articulo_id = :a", "DOCTOS_INVFIS ");
    t.commit();
    return r;
}

// Adds b into a key by key and position by position. Keys found only in b are added, and the
// shorter vector is padded with zeros, so {1,2} plus {3,4,5} gives {4,6,5}.
Totales suma(const Totales& a, const Totales& b) {
    Totales r = a;
    for (const auto& [k, v] : b) {
        auto& destino = r[k];
        destino.resize(std::max(destino.size(), v.size()));
        for (std::size_t i = 0; i < v.size(); ++i) destino[i] += v[i];
    }
    return r;
}

}  // namespace vx::pruebas
