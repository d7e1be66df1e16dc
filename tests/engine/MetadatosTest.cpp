/*
 * Checks what the engine reads from the database schema: primary and unique keys and references of
 * ERP tables, column lists and their types, existence checks, the catalogue's partial-table flags
 * and its own sequences. It also checks how those answers are cached for the life of a `TorbSQL`,
 * and the helper containers `AliasTablas`, `TListaUQ` and `CacheIds`. Each database test starts a
 * fresh `MotorPrueba`, and schema changes go through `ejecuta` so that the engine's next read sees
 * them.
 */
#include <gtest/gtest.h>

#include "db/ListaUQ.h"
#include "engine/MotorPrueba.h"

using namespace vx;
using vx::pruebas::MotorPrueba;

namespace {

using Columnas = std::vector<std::string>;

// References as "COLUMN>TABLE.COLUMN" texts, in the engine's order.
std::vector<std::string> textos(const std::vector<Referencia>& refs) {
    std::vector<std::string> r;
    // For example {"CLIENTE_ID", "CLIENTES", "CLIENTE_ID"} gives "CLIENTE_ID>CLIENTES.CLIENTE_ID";
    // a reference with no target table gives ">.DOCTO_ID".
    for (const auto& x : refs) r.push_back(x.campo + ">" + x.tabla + "." + x.destino);
    return r;
}

}  // namespace

TEST(Metadatos, LlavesYReferenciasDeTablasDelErp) {
    MotorPrueba m;
    struct Caso {
        std::string tabla;
        Columnas pk, uq;
        std::vector<std::string> refs;
    };
    const Caso casos[] = {
        {"ARTICULOS", {"ARTICULO_ID"}, {"NOMBRE"}, {"LINEA_ARTICULO_ID>LINEAS_ARTICULOS.LINEA_ARTICULO_ID"}},
        // Declared reference plus the undeclared role the engine adds.
        {"CLAVES_ARTICULOS",
         {"CLAVE_ARTICULO_ID"},
         {"CLAVE_ARTICULO"},
         {"ARTICULO_ID>ARTICULOS.ARTICULO_ID", "ROL_CLAVE_ART_ID>ROLES_CLAVES_ARTICULOS.ROL_CLAVE_ART_ID"}},
        {"DIRS_CLIENTES",
         {"DIR_CLI_ID"},
         {"CLIENTE_ID", "NOMBRE_CONSIG"},
         {"CIUDAD_ID>CIUDADES.CIUDAD_ID", "CLIENTE_ID>CLIENTES.CLIENTE_ID", "ESTADO_ID>ESTADOS.ESTADO_ID",
          "PAIS_ID>PAISES.PAIS_ID", "VIA_EMBARQUE_ID>VIAS_EMBARQUE.VIA_EMBARQUE_ID"}},
        // Fixed key instead of the index; the place of issue added because it exists.
        {"DOCTOS_PV",
         {"DOCTO_PV_ID"},
         {"TIPO_DOCTO", "FOLIO"},
         {"ALMACEN_ID>ALMACENES.ALMACEN_ID", "CAJA_ID>CAJAS.CAJA_ID", "CAJERO_ID>CAJEROS.CAJERO_ID",
          "CLIENTE_ID>CLIENTES.CLIENTE_ID", "DIR_CLI_ID>DIRS_CLIENTES.DIR_CLI_ID", "LUGAR_EXPEDICION_ID>LUGARES_EXPEDICION.LUGAR_EXPEDICION_ID",
          "MONEDA_ID>MONEDAS.MONEDA_ID", "VENDEDOR_ID>VENDEDORES.VENDEDOR_ID"}},
        // Fixed references only; DOCTO_ID has no target table.
        {"USOS_FOLIOS_FISCALES",
         {"USO_FOLIO_ID"},
         {"SISTEMA", "DOCTO_ID"},
         {"CFDI_ID>REPOSITORIO_CFDI.CFDI_ID", "DOCTO_ID>.DOCTO_ID",
          "FOLIOS_FISCALES_ID>FOLIOS_FISCALES.FOLIOS_FISCALES_ID"}},
        {"DATOS_ADICIONALES", {"DATOS_ADICIONALES_ID"}, {}, {"ELEM_ID>ARTICULOS.ARTICULO_ID"}},
        {"HISTORIA_CAMBIARIA", {"HISTORIA_CAMB_ID"}, {"MONEDA_ID", "FECHA"}, {"MONEDA_ID>MONEDAS.MONEDA_ID"}},
        {"JUEGOS_DET",
         {"ARTICULO_ID", "COMPONENTE_ID"},
         {"ARTICULO_ID", "COMPONENTE_ID"},
         {"ARTICULO_ID>ARTICULOS.ARTICULO_ID", "COMPONENTE_ID>ARTICULOS.ARTICULO_ID"}},
    };
    for (const Caso& c : casos) {
        // Puts the table name in any failure message, because all the cases share the same three
        // checks.
        SCOPED_TRACE(c.tabla);
        EXPECT_EQ(m.sql->get_PK(c.tabla), c.pk);
        EXPECT_EQ(m.sql->get_UQ(c.tabla), c.uq);
        EXPECT_EQ(textos(m.sql->get_FK(c.tabla)), c.refs);
    }
    // The engine returns no unique key for this table even though the table exists.
    EXPECT_TRUE(m.sql->get_UQ("VX_VENTAS").empty()) << "fixed empty key";
    EXPECT_EQ(m.sql->get_PK("DOCTOS_IN_DET_COMPRAS"), (Columnas{"ARTICULO_ID", "DOCTO_IN_DET_ID"}));
    // With the second argument true, the id columns are filtered out of the answer; the remaining
    // names come in table order.
    EXPECT_EQ(m.sql->get_FF("ORB_SYNC_SUCURSALES", true), (Columnas{"SUCURSAL_ID", "NOMBRE", "ESTATUS", "FECHA_ALTA"}));
}

// Non-empty answers are cached per engine, while empty ones are read again on the next call; only
// a new engine reads the columns afresh.
TEST(Metadatos, RespuestasGuardadasYVaciasNo) {
    MotorPrueba m;
    m.ejecuta("create table prueba_cache (id integer not null primary key, nombre varchar(20))");
    EXPECT_TRUE(m.sql->get_FK("PRUEBA_CACHE").empty());
    EXPECT_TRUE(m.sql->get_UQ("PRUEBA_CACHE").empty());
    EXPECT_EQ(m.sql->get_FF("PRUEBA_CACHE"), (Columnas{"ID", "NOMBRE"}));
    m.ejecuta("create unique index uq_prueba_cache on prueba_cache (nombre)");
    m.ejecuta("alter table prueba_cache add extra integer");
    // The unique key was empty at first and therefore not cached, so the new index is found.
    EXPECT_EQ(m.sql->get_UQ("PRUEBA_CACHE"), Columnas{"NOMBRE"}) << "an empty answer is asked again";
    // The column list was cached before EXTRA was added, so it is unchanged until `nuevoMotor`.
    EXPECT_EQ(m.sql->get_FF("PRUEBA_CACHE"), (Columnas{"ID", "NOMBRE"})) << "columns stay as first read";
    m.nuevoMotor();
    EXPECT_EQ(m.sql->get_FF("PRUEBA_CACHE"), (Columnas{"ID", "NOMBRE", "EXTRA"}));
}

// Five candidates are set up: uq_aaa backs a constraint, and uq_a is inactive.
TEST(Metadatos, LlaveUnicaDelPrimerIndiceActivoSinRestriccion) {
    MotorPrueba m;
    m.ejecuta("create table prueba_uq (id integer not null primary key, a varchar(10), b varchar(10), "
              "c varchar(10), d varchar(10), e varchar(10), constraint uq_aaa unique (e))");
    m.ejecuta("create unique index uq_b on prueba_uq (b, c)");
    m.ejecuta("create unique index uq_c on prueba_uq (a)");
    m.ejecuta("create unique index uq_a on prueba_uq (d)");
    m.ejecuta("alter index uq_a inactive");
    // uq_aaa backs a constraint and uq_a is inactive: uq_b is the first.
    EXPECT_EQ(m.sql->get_UQ("PRUEBA_UQ"), (Columnas{"B", "C"}));

    m.ejecuta("create table doctos_prueba (id integer not null primary key, folio char(9), aplicado char(1), "
              "serie varchar(3))");
    m.ejecuta("create unique index uq_doctos_prueba on doctos_prueba (folio, aplicado, serie)");
    // The unique index has three columns, but APLICADO is left out of the key.
    EXPECT_EQ(m.sql->get_UQ("DOCTOS_PRUEBA"), (Columnas{"FOLIO", "SERIE"})) << "the applied flag is not a key";
}

// The columns are paired by position, so ZB goes to A and ZA goes to B; the answer lists ZA before
// ZB.
TEST(Metadatos, LlaveForaneaCompuestaSeEmparejaPorPosicion) {
    MotorPrueba m;
    m.ejecuta("create table prueba_padre (a integer not null, b integer not null, primary key (a, b))");
    m.ejecuta("create table prueba_hija (id integer not null primary key, zb integer, za integer, "
              "foreign key (zb, za) references prueba_padre (a, b))");
    EXPECT_EQ(textos(m.sql->get_FK("PRUEBA_HIJA")), (std::vector<std::string>{"ZA>PRUEBA_PADRE.B",
                                                                             "ZB>PRUEBA_PADRE.A"}));
}

TEST(Metadatos, ColumnasTiposYExistencia) {
    MotorPrueba m;
    const auto tipos = m.sql->tiposCampos("PRECIOS_ARTICULOS");
    std::vector<std::string> vistos;
    for (const auto& t : tipos) vistos.push_back(std::to_string(t.posicion) + t.nombre + ":" + std::to_string(t.tipo));
    EXPECT_EQ(vistos, (std::vector<std::string>{"1PRECIO_ARTICULO_ID:8", "2ARTICULO_ID:8", "3PRECIO_EMPRESA_ID:8",
                                                "4PRECIO:10", "5MONEDA_ID:8", "6MARGEN:10", "7MARKUP:10",
                                                "8FECHA_HORA_ULT_MODIF:35"}));
    // With true, only the unique-key columns are listed, each quoted and given the prefix; with
    // false, every column is listed without one.
    EXPECT_EQ(m.sql->ListaCampos("CLAVES_ARTICULOS", "c.", true), "c.\"CLAVE_ARTICULO\"");
    EXPECT_EQ(m.sql->ListaCampos("IMPUESTOS_ARTICULOS", "", false),
              "\"IMPUESTO_ART_ID\",\"ARTICULO_ID\",\"IMPUESTO_ID\"");
    // Neither of these two columns may appear in the list for this table.
    for (const auto& c : m.sql->get_FF("DOCTOS_INVFIS_DET"))
        EXPECT_TRUE(c != "DOCTO_IN_DET_ID_ENT" && c != "DOCTO_IN_DET_ID_SAL") << c;

    m.ejecuta("create view prueba_vista as select articulo_id, nombre from articulos");
    // Names are matched regardless of case, both for tables and for columns.
    EXPECT_TRUE(m.sql->ExisteTabla("articulos"));
    EXPECT_TRUE(m.sql->ExisteTabla("PRUEBA_VISTA")) << "a view counts: optional tables such as ORB_PRECIOS_SUC may be views";
    EXPECT_FALSE(m.sql->ExisteTabla("NO_EXISTE"));
    EXPECT_TRUE(m.sql->ExisteCampo("precios_articulos", "markup"));
    EXPECT_FALSE(m.sql->ExisteCampo("PRECIOS_ARTICULOS", "OTRO"));
}

// The setting is read on the first `get_FF` of a table and then cached with that table's columns.
TEST(Metadatos, ColumnasContablesSegunElAjusteDelPrimerUso) {
    MotorPrueba m;
    auto tieneCuenta = [&] {
        const auto c = m.sql->get_FF("ARTICULOS");
        return std::find(c.begin(), c.end(), "CUENTA_ALMACEN") != c.end();
    };
    m.sql->fnoReplicarCamposContables = true;
    EXPECT_FALSE(tieneCuenta());
    m.sql->fnoReplicarCamposContables = false;
    EXPECT_FALSE(tieneCuenta()) << "cached with the setting of the first use";
    m.nuevoMotor();
    EXPECT_TRUE(tieneCuenta());
    const auto sinIds = m.sql->get_FF("ARTICULOS", true);
    EXPECT_TRUE(std::none_of(sinIds.begin(), sinIds.end(), [](const std::string& c) { return esColumnaId(c); }));
    // Asking for the list without ids leaves the cached full list intact.
    EXPECT_TRUE(tieneCuenta()) << "noIDs filters the answer, not the cache";
}

// ARTICULOS is given partial type "P" and new-rows flag "S"; MONEDAS leaves both null.
TEST(Metadatos, TablaParcialDelCatalogo) {
    MotorPrueba m;
    m.catalogo(1, "ARTICULOS", "Catálogos", 1, 1, "P", "S");
    m.catalogo(4, "MONEDAS");
    bool parcial = false, nuevos = false;
    // The lookup is by id when the name is empty and by name when the id is 0; it returns the id
    // found, or 0, and sets both flags.
    EXPECT_EQ(m.sql->get_es_tabla_parcial(1, parcial, nuevos, ""), 1);
    EXPECT_TRUE(parcial && nuevos);
    EXPECT_EQ(m.sql->get_es_tabla_parcial(0, parcial, nuevos, "MONEDAS"), 4);
    EXPECT_FALSE(parcial || nuevos);
    EXPECT_EQ(m.sql->get_es_tabla_parcial(0, parcial, nuevos, "NO_ESTA"), 0);
}

// Step 1 takes the next value and step 0 only reads it; a table with no sequence of its own gets
// one created on first use.
TEST(Metadatos, SecuenciaPropiaSeCreaAlPrimerUso) {
    MotorPrueba m;
    EXPECT_EQ(m.sql->GetNextID("TRASPASOS", 1), 1);
    EXPECT_EQ(m.sql->GetNextID("TRASPASOS", 1), 2);
    EXPECT_EQ(m.sql->GetNextID("TRASPASOS", 0), 3) << "peeks without taking";
    EXPECT_EQ(m.sql->GetNextID("TRASPASOS", 1), 3);
    EXPECT_EQ(m.sql->GetNextID("NUEVA", 0), 1);
    EXPECT_EQ(m.sql->GetNextID("NUEVA", 1), 1);
    EXPECT_EQ(m.entero("select gen_id(gen_orb_traspasos, 0) from rdb$database"), 3) << "committed, seen by others";
    // A name that would alter the statement is refused before anything reaches the server.
    EXPECT_THROW(m.sql->GetNextID("X) from rdb$database; --", 1), std::invalid_argument);
    // Any other failure is not a missing sequence: nothing is created.
    const std::string larga(40, 'L');
    EXPECT_THROW(m.sql->GetNextID(larga, 1), fb::Error);
    // The forty-letter name fails on the server, and no GEN_ORB_ sequence is created for it.
    EXPECT_EQ(m.entero("select count(*) from rdb$generators where rdb$generator_name starting with 'GEN_ORB_LLL'"), 0);
}

// Aliases are the table's first letter, numbered from a counter for that letter; `true` returns
// the alias a table already has, if any.
TEST(Alias, UnoNuevoPorLlamadaSalvoAlReusar) {
    AliasTablas a;
    EXPECT_EQ(a.obten("ARTICULOS", true), "A");
    EXPECT_EQ(a.obten("ARTICULOS", false), "A2");
    EXPECT_EQ(a.obten("ARTICULOS", false), "A3");
    EXPECT_EQ(a.obten("ARTICULOS", false), "A4");
    EXPECT_EQ(a.obten("ARTICULOS", true), "A");
    EXPECT_EQ(a.obten("ALMACENES", true), "A5");
    // An empty name, or one that does not start with a letter, falls back to "X".
    EXPECT_EQ(a.obten("", false), "X");
    EXPECT_EQ(a.obten("$tabla", false), "X2") << "always a plain identifier";
    // These 984 calls use up A6 to A989.
    for (int i = 6; i <= 989; ++i) a.obten("AVISOS", false);
    EXPECT_EQ(a.obten("AVISOS", false), "AA") << "after A989 the letter doubles";
    EXPECT_EQ(a.obten("AVISOS", false), "AA2");
    // `vacia` resets both the reused aliases and the counters.
    a.vacia();
    EXPECT_EQ(a.obten("ALMACENES", true), "A");
}

// Names are matched regardless of case; passing true replaces the entry instead of adding a second
// one.
TEST(ListaUQ, SinMayusculasYReemplazando) {
    fb::Database db;
    fb::Transaction t(db);
    fb::Statement q1(t), q2(t);
    TListaUQ l;
    EXPECT_EQ(l.getUQ("ARTICULOS"), nullptr);
    l.addUQ("ARTICULOS", &q1);
    EXPECT_EQ(l.getUQ("articulos"), &q1);
    l.addUQ("Articulos", &q2, true);
    EXPECT_EQ(l.getUQ("ARTICULOS"), &q2);
    EXPECT_EQ(l.size(), 1u);
}

TEST(CacheIds, SeVaciaAlPasarDelLimite) {
    CacheIds c;
    // Fills kLimite + 1 entries, keys "0" to kLimite, which is exactly at the limit but not over
    // it.
    for (int i = 0; i <= static_cast<int>(CacheIds::kLimite); ++i) c.agrega("ARTICULOS", std::to_string(i), i);
    EXPECT_EQ(c.size(), CacheIds::kLimite + 1);
    EXPECT_EQ(c.busca("ARTICULOS", "7"), 7);
    // The next addition passes the limit, so the whole cache is emptied before the new entry is
    // stored.
    c.agrega("CLIENTES", "x", 99);
    EXPECT_EQ(c.size(), 1u);
    EXPECT_EQ(c.busca("ARTICULOS", "7"), std::nullopt);
    EXPECT_EQ(c.busca("CLIENTES", "x"), 99);
}
