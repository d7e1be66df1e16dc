/*
 * Tests the statements the engine builds to extract rows for replication, run directly against a
 * test company database. A pass first fixes its watermark with MarcaSegura, then the statement
 * from getSQL returns the queued changes in mark order, with references turned into the names of
 * the rows they point to, in columns ending "_1", "_2" and so on. Acknowledging a mark with acusa
 * removes it and everything before it from later passes. The tests also cover complete copies
 * ("@@"), requests by key or by id, direct and document statements, per-branch column values,
 * branch price lists and the excluded origin filter.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/MotorPrueba.h"

using namespace vx;
using vx::pruebas::Captura;
using vx::pruebas::Fila;
using vx::pruebas::MotorPrueba;

namespace {

using vx::pruebas::kSucursalPrueba;
using vx::pruebas::marcasDe;

// Every test extracts for this one branch unless it names another.
constexpr int kSucursal = kSucursalPrueba;

// The insert's "returning" value is the new id; the -1 written in the inserts is not the id that
// comes back.
int nuevo(MotorPrueba& m, const std::string& insercion) { return static_cast<int>(m.entero(insercion)); }

// The queued changes a pass sends (a pass reads the watermark first).
std::vector<Fila> cambios(MotorPrueba& m, int id, const std::string& tabla, int sucursal = kSucursal) {
    m.sql->MarcaSegura();
    return m.filas(m.sql->getSQL(sucursal, id, tabla, 0));
}

// A column missing from the row reads as "<null>", and the tests use that to see a null value.
std::string valor(const Fila& f, const std::string& columna) {
    const auto it = f.find(columna);
    return it == f.end() ? "<null>" : it->second;
}

bool tiene(const std::vector<std::string>& columnas, const std::string& c) {
    return std::find(columnas.begin(), columnas.end(), c) != columnas.end();
}

}  // namespace

TEST(Extraccion, SinMarcaTodoYDespuesSoloLoNuevoConNombres) {
    MotorPrueba m;
    // The line's id is kept so Martillo can reference it and its name can appear in the extracted
    // row.
    const int linea = nuevo(m, "insert into lineas_articulos (linea_articulo_id, nombre) values (-1, 'Herramientas') "
                               "returning linea_articulo_id");
    const int martillo = m.articulo("Martillo", std::to_string(linea));
    const int pinzas = m.articulo("Pinzas");
    const int m1 = m.encola(1, martillo, 'U');
    const int m2 = m.encola(1, pinzas, 'U');
    // Martillo is queued twice and both entries come out, one per mark, in mark order.
    const int m3 = m.encola(1, martillo, 'U');

    const auto todas = cambios(m, 1, "ARTICULOS");
    EXPECT_EQ(marcasDe(todas), (std::vector<int>{m1, m2, m3}));
    // The reference travels as the referenced row's name in LINEA_ARTICULO_ID_1.
    EXPECT_EQ(valor(todas[0], "LINEA_ARTICULO_ID_1"), "Herramientas");
    EXPECT_EQ(valor(todas[0], "NOMBRE"), "Martillo");
    // Pinzas has no line, so its name column is null.
    EXPECT_EQ(valor(todas[1], "LINEA_ARTICULO_ID_1"), "<null>");
    const auto columnas = m.columnas(m.sql->getSQL(kSucursal, 1, "ARTICULOS", 0));
    EXPECT_FALSE(tiene(columnas, "LINEA_ARTICULO_ID")) << "the id never travels";
    EXPECT_TRUE(tiene(columnas, "ORB_ORIGEN") && tiene(columnas, "D_ID4"));

    // Acknowledging m2 also covers m1, so only m3 remains.
    m.acusa(1, m2);
    EXPECT_EQ(marcasDe(cambios(m, 1, "ARTICULOS")), std::vector<int>{m3});
    // The last getSQL argument set to 1 gives the same remaining change here.
    EXPECT_EQ(marcasDe(m.filas(m.sql->getSQL(kSucursal, 1, "ARTICULOS", 1))), std::vector<int>{m3});
    m.acusa(1, m3);
    EXPECT_TRUE(cambios(m, 1, "ARTICULOS").empty());
}

// Queued by the capture triggers: a new article, renamed, then deleted.
TEST(Extraccion, ActualizadaYLuegoBorradaLlegaUnaVezComoBaja) {
    MotorPrueba m(pruebas::NivelEmpresa::Captura);
    const int a = m.articulo("Serrucho");
    m.ejecuta("update articulos set nombre = 'Serrucho fino' where articulo_id = " + std::to_string(a));
    m.ejecuta("delete from articulos where articulo_id = " + std::to_string(a));
    // Insert, update and delete each queued an entry, yet the pass below sends one row.
    EXPECT_EQ(m.entero("select count(*) from orb_sync_id where tabla_id = 1 and id = " + std::to_string(a)), 3);
    const auto filas = cambios(m, 1, "ARTICULOS");
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_EQ(valor(filas[0], "D_TIPO"), "D");
    EXPECT_EQ(valor(filas[0], "D_NOMBRE1"), "Serrucho fino");
    // The deleted article travels by its captured name, the last one it had, with no row values.
    EXPECT_EQ(valor(filas[0], "ARTICULO_ID"), "<null>");
}

TEST(Extraccion, ReferenciaSinFilaSaleConNombresVacios) {
    MotorPrueba m;
    const int a = m.articulo("Taladro");
    // The role of a key is an undeclared reference: nothing stops a dangling id.
    const int clave = nuevo(m, "insert into claves_articulos (clave_articulo_id, clave_articulo, articulo_id, "
                               "rol_clave_art_id) values (-1, 'TAL-01', " +
                                   std::to_string(a) + ", 987654) returning clave_articulo_id");
    // The dangling role id, which points to no row, does not stop the extraction. The outer name
    // lookup leaves its column null while the article name still resolves.
    m.encola(33, clave, 'U', Captura{.nombre1 = "TAL-01"});
    const auto filas = cambios(m, 33, "CLAVES_ARTICULOS");
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_EQ(valor(filas[0], "ARTICULO_ID_1"), "Taladro");
    EXPECT_EQ(valor(filas[0], "ROL_CLAVE_ART_ID_1"), "<null>");
    EXPECT_TRUE(tiene(m.columnas(m.sql->getSQL(kSucursal, 33, "CLAVES_ARTICULOS", 0)), "ROL_CLAVE_ART_ID_1"));
}

TEST(Extraccion, NombresAnidadosYLlavesCapturadas) {
    MotorPrueba m;
    const int c = m.cliente("Ferretería López");
    const int dir = nuevo(m, "insert into dirs_clientes (dir_cli_id, cliente_id, nombre_consig, ciudad_id, estado_id, "
                             "pais_id) select -1, " +
                                 std::to_string(c) +
                                 ", 'Bodega', c.ciudad_id, c.estado_id, e.pais_id from ciudades c "
                                 "join estados e on e.estado_id = c.estado_id where c.nombre = 'Zapopan' "
                                 "returning dir_cli_id");
    // The address is keyed by its client, so the client id is captured in dId1.
    m.encola(72, dir, 'U', Captura{.nombre1 = "Bodega", .dId1 = c});
    const auto filas = cambios(m, 72, "DIRS_CLIENTES");
    ASSERT_EQ(filas.size(), 1u);
    const Fila& f = filas[0];
    // A city is named by its state (named by its country) and its own name.
    EXPECT_EQ(valor(f, "CIUDAD_ID_1"), "México");
    EXPECT_EQ(valor(f, "CIUDAD_ID_2"), "Jalisco");
    EXPECT_EQ(valor(f, "CIUDAD_ID_3"), "Zapopan");
    EXPECT_EQ(valor(f, "ESTADO_ID_2"), "Jalisco");
    EXPECT_EQ(valor(f, "PAIS_ID_1"), "México");
    EXPECT_EQ(valor(f, "CLIENTE_ID_1"), "Ferretería López");
    // The captured client id of the key travels as the client's name.
    EXPECT_EQ(valor(f, "D_ID1_1"), "Ferretería López");
    const auto columnas = m.columnas(m.sql->getSQL(kSucursal, 72, "DIRS_CLIENTES", 0));
    EXPECT_FALSE(tiene(columnas, "D_ID1"));
    EXPECT_TRUE(tiene(columnas, "D_ID2") && tiene(columnas, "D_ID3") && tiene(columnas, "D_ID4"));
}

TEST(Extraccion, TablasParcialesConElValorDeLaSucursal) {
    MotorPrueba m;
    struct Registro {
        int id;
        std::string tabla, columna, guardado;
        int fila;
    };
    // Each registry gives a catalogue id, table, the per-branch column, its stored value and the
    // row to queue.
    const int a = m.articulo("Lija");  // estatus 'A'
    const int cond = nuevo(m, "insert into condiciones_pago (cond_pago_id, nombre, oculto) values (-1, 'Crédito 15', "
                              "'N') returning cond_pago_id");
    const int pol = nuevo(m, "insert into politicas_dsctos_maximos (politica_dscto_maximo_id, nombre, habilitada) "
                             "values (-1, 'Tope', 'S') returning politica_dscto_maximo_id");
    const Registro registros[] = {{1, "ARTICULOS", "ESTATUS", "A", a},
                                  {5, "CONDICIONES_PAGO", "OCULTO", "N", cond},
                                  {255, "POLITICAS_DSCTOS_MAXIMOS", "HABILITADA", "S", pol}};
    // Queues the row, extracts, and reads the column from the last row, since earlier queued
    // entries of the same row also come out.
    auto enviado = [&](const Registro& r) {
        m.encola(r.id, r.fila, 'U');
        const auto filas = cambios(m, r.id, r.tabla);
        return filas.empty() ? "<sin filas>" : valor(filas.back(), r.columna);
    };

    // Marked partial, but without the branches' values the row goes as it is.
    for (const auto& r : registros) m.catalogo(r.id, r.tabla, "Catálogos", 1, r.id, "P", "S");
    for (const auto& r : registros) EXPECT_EQ(enviado(r), r.guardado) << r.tabla;

    // Once this table exists, the per-branch rules below apply.
    m.ejecuta("create table vx_tablas_sucursal (tabla_id integer, id integer, sucursal_id integer, valor char(1))");
    struct Caso {
        std::size_t registro;
        const char* nuevos;
        const char* valorSucursal;  // null: the branch has no value of its own
        const char* esperado;
    };
    // From the cases: a branch value always wins. Without one, "nuevos" decides: for article
    // status "S" gives "A" and "N" gives "B", and for the two flags the value is "nuevos" itself.
    // For example, CONDICIONES_PAGO is stored "N", but with "nuevos" "S" and no branch value it is
    // sent as "S".
    const Caso casos[] = {
        {0, "S", nullptr, "A"}, {0, "S", "A", "A"}, {0, "S", "B", "B"},
        {0, "N", nullptr, "B"}, {0, "N", "A", "A"}, {0, "N", "B", "B"},
        {1, "S", nullptr, "S"}, {1, "S", "S", "S"}, {1, "S", "N", "N"},
        {1, "N", nullptr, "N"}, {1, "N", "S", "S"},
        {2, "S", nullptr, "S"}, {2, "S", "N", "N"},
        {2, "N", nullptr, "N"}, {2, "N", "S", "S"},
    };
    for (const Caso& c : casos) {
        const Registro& r = registros[c.registro];
        m.catalogo(r.id, r.tabla, "Catálogos", 1, r.id, "P", c.nuevos);
        // Each case starts with no branch value, so an earlier case's row cannot decide this one.
        m.ejecuta("delete from vx_tablas_sucursal");
        if (c.valorSucursal)
            m.ejecuta("insert into vx_tablas_sucursal values (" + std::to_string(r.id) + ", " + std::to_string(r.fila) +
                      ", " + std::to_string(kSucursal) + ", '" + c.valorSucursal + "')");
        EXPECT_EQ(enviado(r), c.esperado) << r.tabla << " nuevos " << c.nuevos << " valor "
                                          << (c.valorSucursal ? c.valorSucursal : "null");
    }
    // A complete copy computes the column the same way.
    const auto todas = m.filas(m.sql->getSQL("POLITICAS_DSCTOS_MAXIMOS", "@@", 0, kSucursal));
    ASSERT_EQ(todas.size(), 1u);
    EXPECT_EQ(valor(todas[0], "HABILITADA"), "S");
}

// Queued by the capture triggers, which record a deletion's owner table.
TEST(Extraccion, DatosAdicionalesConBajasEnOrdenDeMarca) {
    MotorPrueba m(pruebas::NivelEmpresa::Captura);
    const int a = m.articulo("Brocha");
    const int c = m.cliente("Pinturas del Norte");
    auto dato = [&](const std::string& tabla, int elem, const std::string& clave) {
        return nuevo(m, "insert into datos_adicionales (datos_adicionales_id, nom_tabla, elem_id, tipo_reg, clave, "
                        "datos) values (-1, '" + tabla + "', " + std::to_string(elem) + ", 'T', '" + clave +
                            "', 'texto') returning datos_adicionales_id");
    };
    // The mark of the row's entry of one type, 'U' or 'D'; each row here has at most one of each.
    auto marcaDe = [&](int id, const char* tipo) {
        return static_cast<int>(m.entero("select vexlor_orden from orb_sync_id where tabla_id = 63 and id = " +
                                         std::to_string(id) + " and d_tipo = '" + tipo + "'"));
    };
    const int color = dato("ARTICULOS", a, "color");
    const int giro = dato("CLIENTES", c, "giro");
    const int zona = dato("CLIENTES", c, "zona");
    // The deletion queues a 'D' entry that records the owner table and the owner's name.
    m.ejecuta("delete from datos_adicionales where datos_adicionales_id = " + std::to_string(zona));
    const int tamano = dato("ARTICULOS", a, "tamaño");

    const auto filas = cambios(m, 63, "DATOS_ADICIONALES");
    const int baja = marcaDe(zona, "D");
    // The insert of `zona` goes nowhere (its row is gone); its deletion goes once.
    EXPECT_EQ(marcasDe(filas), (std::vector<int>{marcaDe(color, "U"), marcaDe(giro, "U"), baja, marcaDe(tamano, "U")}));
    ASSERT_EQ(filas.size(), 4u);
    EXPECT_EQ(valor(filas[0], "ELEM_ID_1"), "Brocha");
    EXPECT_EQ(valor(filas[1], "ELEM_ID_1"), "Pinturas del Norte");
    EXPECT_EQ(valor(filas[2], "D_TIPO"), "D");
    EXPECT_EQ(valor(filas[2], "D_NOMBRE1"), "CLIENTES");
    EXPECT_EQ(valor(filas[2], "D_NOMBRE2"), "Pinturas del Norte");

    // Acknowledging `giro` leaves the later deletion and `tamano`.
    m.acusa(63, marcaDe(giro, "U"));
    EXPECT_EQ(marcasDe(cambios(m, 63, "DATOS_ADICIONALES")), (std::vector<int>{baja, marcaDe(tamano, "U")}));
    EXPECT_EQ(m.filas(m.sql->getSQL("DATOS_ADICIONALES", "@@", 0, kSucursal)).size(), 3u) << "every row, no deletion";
}

TEST(Extraccion, PreciosConLasListasDeLaSucursal) {
    MotorPrueba m;
    // Maps a destination price list to an origin list for a branch.
    m.ejecuta("create table orb_precios_suc (sucursal_id integer, precio_empresa_dst_id integer, "
              "precio_empresa_org_id integer)");
    const int norte = nuevo(m, "insert into precios_empresa (precio_empresa_id, nombre) values (-1, 'Lista Norte') "
                               "returning precio_empresa_id");
    const int lista = static_cast<int>(
        m.entero("select precio_empresa_id from precios_empresa where nombre = 'Precio de lista'"));
    // For this branch, prices of "Precio de lista" leave named as "Lista Norte".
    m.ejecuta("insert into orb_precios_suc values (" + std::to_string(kSucursal) + ", " + std::to_string(lista) + ", " +
              std::to_string(norte) + ")");
    const int a = m.articulo("Cinta");
    const int precio = nuevo(m, "insert into precios_articulos (precio_articulo_id, articulo_id, precio_empresa_id, "
                                "precio, moneda_id, markup) select -1, " +
                                    std::to_string(a) + ", " + std::to_string(lista) +
                                    ", 12.5, moneda_id, 3 from monedas where es_moneda_local = 'S' "
                                    "returning precio_articulo_id");
    const int m1 = m.encola(263, precio, 'U', Captura{.dId1 = a, .dId2 = lista});
    // The deleted row's id need not exist; the deletion travels by its captured article and list.
    const int m2 = m.encola(263, 424242, 'D', Captura{.dId1 = a, .dId2 = lista});

    // Two aliases are taken before extracting, so the check at the end shows the counter started
    // again.
    m.sql->getAlias("PRECIOS_ARTICULOS", true);
    m.sql->getAlias("PRECIOS_EMPRESA", true);
    const auto filas = cambios(m, 263, "PRECIOS_ARTICULOS");
    ASSERT_EQ(marcasDe(filas), (std::vector<int>{m1, m2}));
    EXPECT_EQ(valor(filas[0], "PRECIO_EMPRESA_ID_1"), "Lista Norte");
    EXPECT_EQ(valor(filas[0], "ARTICULO_ID_1"), "Cinta");
    EXPECT_EQ(valor(filas[0], "MONEDA_ID_1"), "Moneda nacional");
    EXPECT_EQ(valor(filas[0], "MARKUP"), "3");
    EXPECT_EQ(valor(filas[1], "D_TIPO"), "D");
    EXPECT_EQ(valor(filas[1], "D_ID1_1"), "Cinta");
    EXPECT_EQ(valor(filas[1], "D_ID2_1"), "Lista Norte");
    EXPECT_EQ(m.sql->getAlias("PRECIOS_ARTICULOS", true), "P") << "the aliases start again";

    // A branch without a mapping gets the generic statement and the list's own name.
    const auto otra = cambios(m, 263, "PRECIOS_ARTICULOS", kSucursal + 1);
    ASSERT_EQ(marcasDe(otra), (std::vector<int>{m1, m2}));
    EXPECT_EQ(valor(otra[0], "PRECIO_EMPRESA_ID_1"), "Precio de lista");
}

TEST(Extraccion, CopiaCompletaPorLlaveYPorId) {
    MotorPrueba m;
    const int a = m.articulo("Pala");
    const int b = m.articulo("Rastrillo");
    m.ejecuta("insert into claves_articulos (clave_articulo_id, clave_articulo, articulo_id) values (-1, 'PAL-1', " +
              std::to_string(a) + ")");
    m.ejecuta("insert into claves_articulos (clave_articulo_id, clave_articulo, articulo_id) values (-1, 'RAS-1', " +
              std::to_string(b) + ")");

    // "@@" asks for the complete copy: every row, no mark, and 'U' as the type.
    const std::string todas = m.sql->getSQL("CLAVES_ARTICULOS", "@@", 0, kSucursal);
    EXPECT_EQ(m.sql->getSQL("CLAVES_ARTICULOS", "@@", 0, kSucursal), todas) << "kept";
    const std::string porLlave = m.sql->getSQL("CLAVES_ARTICULOS", "PAL-1", 0, kSucursal);
    EXPECT_NE(todas, porLlave) << "a request by key does not take the complete copy's statement";
    const auto columnas = m.columnas(todas);
    ASSERT_GT(columnas.size(), 9u);
    // Column 9 is the first after the fixed leading columns, and the unique key is placed there.
    EXPECT_EQ(columnas[9], "CLAVE_ARTICULO") << "the unique key first";
    const auto filas = m.filas(todas);
    EXPECT_EQ(filas.size(), 2u);
    EXPECT_EQ(valor(filas[0], "D_TIPO"), "U");
    EXPECT_EQ(valor(filas[0], "VEXLOR_ORDEN"), "<null>");

    // The key request's parameter is the key value itself.
    const auto una = m.filas(porLlave, {"RAS-1"});
    ASSERT_EQ(una.size(), 1u);
    EXPECT_EQ(valor(una[0], "ARTICULO_ID_1"), "Rastrillo");

    // A key made of references compares the referenced rows' names.
    m.ejecuta("insert into impuestos_articulos (impuesto_art_id, articulo_id, impuesto_id) select -1, " +
              std::to_string(a) + ", impuesto_id from impuestos where nombre = 'IVA 16%'");
    // Key parameters are the referenced rows' names in key order: the article, then the tax.
    const auto impuesto = m.filas(m.sql->getSQL("IMPUESTOS_ARTICULOS", "x", 0, kSucursal), {"Pala", "IVA 16%"});
    ASSERT_EQ(impuesto.size(), 1u);
    EXPECT_EQ(valor(impuesto[0], "IMPUESTO_ID_1"), "IVA 16%");

    // A date in the key is a day number.
    m.ejecuta("insert into historia_cambiaria (historia_camb_id, moneda_id, fecha, tipo_cambio) select -1, moneda_id, "
              "'2024-03-01', 17.1 from monedas where nombre = 'Dólar americano'");
    // The date column of the key is bound as a day number, not as text.
    const auto cambio = m.filas(m.sql->getSQL("HISTORIA_CAMBIARIA", "x", 0, kSucursal), [](fb::Statement& q) {
        q.param(0u).setString("Dólar americano");
        q.param(1u).setDiaNumero(45352);  // 2024-03-01
    });
    ASSERT_EQ(cambio.size(), 1u);
    EXPECT_EQ(valor(cambio[0], "TIPO_CAMBIO"), "17.1");

    // With an empty key and an id, the statement takes the id as its parameter.
    const auto porId = m.filas(m.sql->getSQL("ARTICULOS", "", b, kSucursal), {std::to_string(b)});
    ASSERT_EQ(porId.size(), 1u);
    EXPECT_EQ(valor(porId[0], "NOMBRE"), "Rastrillo");
}

TEST(Extraccion, SeleccionDirectaYDeDocumentos) {
    MotorPrueba m;
    const int a = m.articulo("Llave inglesa");
    m.ejecuta("insert into claves_articulos (clave_articulo_id, clave_articulo, articulo_id) values (-1, 'LLI-1', " +
              std::to_string(a) + ")");
    m.ejecuta("insert into impuestos_articulos (impuesto_art_id, articulo_id, impuesto_id) select -1, " +
              std::to_string(a) + ", impuesto_id from impuestos where nombre = 'IVA 0%'");

    // In the condition, %% stands for the table's alias, and :iart is the one parameter.
    const std::string claves = m.sql->getSQLdirecto("CLAVES_ARTICULOS", "WHERE %%.articulo_id=:iart", "", "");
    const auto filas = m.filas(claves, {std::to_string(a)});
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_EQ(valor(filas[0], "ARTICULO_ID_1"), "Llave inglesa");
    // Without a condition: the references that are part of the key.
    const auto impuestos = m.filas(m.sql->getSQLdirecto("IMPUESTOS_ARTICULOS", "", "", ""), [&](fb::Statement& q) {
        ASSERT_EQ(q.paramCount(), 2u);
        q.param(0u).setInt(a);
        q.param(1u).setInt(static_cast<int>(m.entero("select impuesto_id from impuestos where nombre = 'IVA 0%'")));
    });
    ASSERT_EQ(impuestos.size(), 1u);
    EXPECT_EQ(valor(impuestos[0], "IMPUESTO_ID_1"), "IVA 0%");
    // Naming the referenced table drops that reference's name column and keeps the raw id. A
    // non-empty fourth argument brings the name back.
    const auto omitida = m.columnas(m.sql->getSQLdirecto("IMPUESTOS_ARTICULOS", "", "ARTICULOS", ""));
    EXPECT_TRUE(tiene(omitida, "ARTICULO_ID") && !tiene(omitida, "ARTICULO_ID_1"));
    EXPECT_TRUE(tiene(omitida, "IMPUESTO_ID_1"));
    const auto otraColumna = m.columnas(m.sql->getSQLdirecto("IMPUESTOS_ARTICULOS", "", "ARTICULOS", "OTRA"));
    EXPECT_TRUE(tiene(otraColumna, "ARTICULO_ID_1"));

    // Receivables: the bank account may be only in the generated bank movement,
    // found through the document's own alias (here not "D").
    const int c = m.cliente("Abarrotes Sol");
    auto cobro = [&](const std::string& folio, const std::string& estatus) {
        return nuevo(m, "insert into doctos_cc (docto_cc_id, concepto_cc_id, folio, naturaleza_concepto, fecha, "
                        "cliente_id, estatus) select -1, concepto_cc_id, '" + folio + "', 'R', '2024-02-01', " +
                            std::to_string(c) + ", '" + estatus +
                            "' from conceptos_cc where nombre = 'Cobro de mostrador' returning docto_cc_id");
    };
    // Only this collection gets a bank movement through doctos_entre_sis; the other, with status
    // 'P', has none.
    const int depositado = cobro("A00000001", "N");
    cobro("A00000002", "P");
    const int ba = nuevo(m, "insert into doctos_ba (docto_ba_id, cuenta_ban_id, fecha, cancelado) select -1, "
                            "cuenta_ban_id, '2024-02-01', 'N' from cuentas_bancarias returning docto_ba_id");
    m.ejecuta("insert into doctos_entre_sis (docto_fte_id, clave_sis_fte, docto_dest_id, clave_sis_dest) values (" +
              std::to_string(depositado) + ", 'CC', " + std::to_string(ba) + ", 'BA')");
    // This alias request moves the document statement's alias to "D2", and the bank account is
    // still found through that alias.
    m.sql->getAlias("DOCTOS_PV", true);
    std::string alias;
    const std::string doc = m.sql->getSQLdoc("DOCTOS_CC", "FROM DOCTOS_CC", "", alias);
    EXPECT_EQ(alias, "D2");
    const auto docs = m.filas(doc);
    ASSERT_EQ(docs.size(), 1u) << "collections not deposited stay";
    EXPECT_EQ(valor(docs[0], "FOLIO"), "A00000001");
    EXPECT_EQ(valor(docs[0], "CUENTA_BAN_ID_1"), "Cuenta principal");
    std::string otraVez;
    // A second call returns the same statement and gives the same alias again.
    EXPECT_EQ(m.sql->getSQLdoc("DOCTOS_CC", "FROM DOCTOS_CC", "", otraVez), doc);
    EXPECT_EQ(otraVez, "D2");
    // With this flag, collections without a deposit are sent too, so both come out.
    m.sql->fReplicarCobrosSinDepositar = true;
    EXPECT_EQ(m.filas(m.sql->getSQLdoc("DOCTOS_CC", "FROM DOCTOS_CC", "", alias)).size(), 2u);
}

TEST(Extraccion, TablaSinLlavePrimariaEsUnErrorClaro) {
    MotorPrueba m;
    m.ejecuta("create table prueba_sin_llave (nombre varchar(20))");
    try {
        // A table with no primary key has no key columns, so building its statement throws
        // runtime_error, and the message names the missing key.
        m.sql->getSQL(kSucursal, 950, "PRUEBA_SIN_LLAVE", 0);
        FAIL() << "a statement without key columns";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("llave primaria"), std::string::npos) << e.what();
    }
}

// Head office serves each branch with the changes of everyone else: what a
// branch sent never goes back to it, whatever the table's statement.
TEST(Extraccion, ElOrigenExcluidoNoRecibeSusPropiosCambios) {
    MotorPrueba m;
    const int a = m.articulo("Lija");
    const int b = m.articulo("Cinta");
    // Origins are this branch, another branch (7), none, and this branch negated.
    const int propia = m.encola(1, a, 'U', {.origen = kSucursal});
    const int ajena = m.encola(1, b, 'U', {.origen = 7});
    const int local = m.encola(1, a, 'U');
    const int negada = m.encola(1, b, 'U', {.origen = -kSucursal});  // made at head office on its behalf
    m.ejecuta("insert into datos_adicionales (datos_adicionales_id, nom_tabla, elem_id, tipo_reg, clave, datos) "
              "values (50, 'ARTICULOS', " + std::to_string(a) + ", 'T', 'color', 'rojo')");
    const int datoPropio = m.encola(63, 50, 'U', {.origen = kSucursal});
    const int datoAjeno = m.encola(63, 50, 'U', {.origen = 7});

    EXPECT_EQ(marcasDe(cambios(m, 1, "ARTICULOS")), (std::vector<int>{propia, ajena, local, negada})) << "no filter set";
    m.sql->fOrigenExcluido = kSucursal;
    // With the filter on, both this branch's own entries and the negated ones are left out.
    EXPECT_EQ(marcasDe(cambios(m, 1, "ARTICULOS")), (std::vector<int>{ajena, local}));
    EXPECT_EQ(marcasDe(cambios(m, 63, "DATOS_ADICIONALES")), std::vector<int>{datoAjeno});
    // Building for branch 7 gives the same result, because the exclusion comes from
    // fOrigenExcluido, not from the branch argument.
    EXPECT_EQ(marcasDe(cambios(m, 1, "ARTICULOS", 7)), (std::vector<int>{ajena, local}))
        << "the filter is the engine's, not the statement's branch";
    (void)datoPropio;
}
