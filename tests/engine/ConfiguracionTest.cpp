// The pieces of the configuration head office sends: document series into
// the ERP's folio tables and the report of a new replication tree.
#include <gtest/gtest.h>

#include "engine/MotorPrueba.h"
#include "engine/configuracion/ArbolReplicacion.h"
#include "engine/configuracion/ArbolTablas.h"
#include "engine/configuracion/PlanSucursales.h"
#include "engine/configuracion/RevisionSeries.h"
#include "engine/configuracion/SerieGeneral.h"
#include "schema/captura/DisparadoresCaptura.h"
#include "engine/configuracion/SeriesDocumentos.h"

using namespace vx;
using vx::pruebas::Fila;
using vx::pruebas::MotorPrueba;

// Each case gives an old folio, a new series and the expected folio. The folio's leading letters
// give way to the series' leading letters, and the digits are zero-padded so that letters plus
// digits make nine characters. For example, "A123" with "B" becomes "B" plus "00000123", and
// "000000123" with "XY" keeps only seven digits, giving "XY0000123". An empty folio becomes all
// zeros after the letters.
TEST(Series, ElFolioTomaLasLetrasDeLaSerieNueva) {
    struct Caso {
        const char* folio;
        const char* serie;
        const char* esperado;
    };
    const Caso casos[] = {
        {"A00000123", "B", "B00000123"},
        {"AB0000012", "C", "C00000012"},
        {"000000123", "XY", "XY0000123"},
        {"A123", "B", "B00000123"},
        {"A00000001", "B'; drop", "B00000001"},  // only the series' leading letters
        {"", "RQ", "RQ0000000"},
    };
    // Streaming the input folio names the failing case, since every case runs in one test.
    for (const Caso& c : casos) EXPECT_EQ(configuracion::reemplazaSerie(c.folio, c.serie), c.esperado) << c.folio;
}

// Each kind's series reach its folio table; a concept the branch lacks and
// an unknown kind change nothing.
TEST(Series, SeGuardanPorTipo) {
    // A fresh engine; the checks read back only the rows inserted here, by their ids.
    MotorPrueba m;
    // Concept 9101 has two folio rows, 9201 and 9202, both on series A. Only 9201 is named by a
    // row whose concept exists, so 9202 shows whether an unmatched row leaves it alone.
    m.ejecuta("insert into conceptos_in (concepto_in_id, nombre, naturaleza) values (9101, 'Entrada Hub', 'E')");
    m.ejecuta("insert into folios_conceptos (folio_concepto_id, sistema, concepto_id, serie) values (9201, 'IN', 9101, 'A')");
    m.ejecuta("insert into folios_conceptos (folio_concepto_id, sistema, concepto_id, serie) values (9202, 'IN', 9101, 'A')");
    m.ejecuta("insert into folios_compras (folio_compras_id, tipo_docto, serie) values (9301, 'C', 'A')");
    // The column order must match each row vector below, because values are set by column index.
    TablaMemoria series("SERIES");
    for (const char* c : {"tipo", "clave", "serie"}) series.agregaCampo(c, tipo::kTexto, 50);
    series.agregaCampo("id", tipo::kEntero);
    series.abre();
    // Each row is kind, concept name, series and folio row id. GR gives the general series that is
    // logged. The IN with a known name reaches 9201, and the IN with an unknown name must not
    // touch 9202. CM sets 9301 to D, and the unknown kind ZZ must not overwrite that with E.
    for (const auto& fila : std::vector<std::vector<std::string>>{{"GR", "", "Z", "0"},
                                                                   {"IN", "Entrada Hub", "B", "9201"},
                                                                   {"IN", "No existe", "C", "9202"},
                                                                   {"CM", "C", "D", "9301"},
                                                                   {"ZZ", "C", "E", "9301"}}) {
        series.agrega();
        for (std::size_t i = 0; i < fila.size(); ++i) series.campo(i).setTexto(fila[i]);
        // Each row is added, filled by position and saved before the next one starts.
        series.graba();
    }
    // The requisitions folio lives in this local, which the getter and setter lambdas read and
    // write.
    std::string requisiciones = "Q00000010";
    // The writes run on the update transaction and are committed before the queries, so the checks
    // see only committed rows.
    m.sql->TStart();
    configuracion::GuardaSeries(series, {m.sql->tranUpd(), [&] { return requisiciones; },
                                         [&](const std::string& f) { requisiciones = f; }, &m.log});
    m.sql->TCommit();
    EXPECT_EQ(m.filas("select folio_concepto_id, serie from folios_conceptos where concepto_id = 9101 order by 1"),
              (std::vector<Fila>{{{"FOLIO_CONCEPTO_ID", "9201"}, {"SERIE", "B"}},
                                 {{"FOLIO_CONCEPTO_ID", "9202"}, {"SERIE", "A"}}}));
    // D rather than E proves that the ZZ row, which names the same folio id, was skipped.
    EXPECT_EQ(m.filas("select serie from folios_compras where folio_compras_id = 9301"),
              (std::vector<Fila>{{{"SERIE", "D"}}}));
    // The log lines are matched with their exact leading spaces.
    for (const char* linea : {"  La nueva serie general es: Z", " -> Inventarios.", " -> Compras."})
        EXPECT_TRUE(m.log.contiene(linea)) << linea;
}

// The report groups the changes under their root in name order (Catálogos before Documentos) and
// sorts entries by name inside each root. Each name is padded to eleven characters, not bytes:
// "Artículos" (9) gets two spaces and "Líneas" (6) gets five. Then come the send and receive flags
// as Si/No, a blank line and a summary. The summary counts entries of each kind, so two catalogue
// entries read "2 catálogos".
TEST(ArbolReplicacion, ElReporteAgrupaYCuenta) {
    using configuracion::CambioArbol;
    const std::vector<CambioArbol> cambios{{"Documentos", "Ventas", "D", 1, true, false},
                                           {"Catálogos", "Líneas", "C", 2, false, true},
                                           {"Catálogos", "Artículos", "C", 1, true, true}};
    EXPECT_EQ(configuracion::reporteArbol(cambios),
              (std::vector<std::string>{"Catálogos", " + Artículos  E:Si  R:Si", " + Líneas     E:No  R:Si",
                                        "Documentos", " + Ventas     E:Si  R:No", "",
                                        "Se modificó la replicación de 2 catálogos y 1 documento."}));
    // With one catalogue and no documents, the summary is singular and has no "y … documento"
    // part.
    EXPECT_EQ(configuracion::reporteArbol({cambios[1]}).back(), "Se modificó la replicación de 1 catálogo.");
    // With no changes, the report is that single message, with no blank line before it.
    EXPECT_EQ(configuracion::reporteArbol({}),
              std::vector<std::string>{"No se modificó ninguna configuración de replicación."});
}

// The branch table made to match head office's list.
TEST(PlanSucursales, CasosDelPlan) {
    using configuracion::PlanSucursales;
    using configuracion::SucursalServidor;
    // Three server branches: norte is active, sur is inactive, and oculta carries kind L.
    const SucursalServidor norte{1, "Norte", "A", "N", std::nullopt}, sur{2, "Sur", "I", "C", std::nullopt},
        oculta{3, "Local", "A", "L", std::nullopt};
    struct Caso {
        const char* nombre;
        std::vector<SucursalServidor> servidor;
        std::vector<int> locales;
        int principal;
        std::vector<int> borrar, actualizar, insertar;
    };
    // Each case lists the server branches, the local ids, the principal, and the expected ids to
    // delete, update and insert. Local ids missing on the server are deleted (9), ids on both
    // sides are updated, and server-only ids are inserted in server order. A repeated server id is
    // inserted once.
    const Caso casos[] = {
        {"base vacía: todas nuevas", {norte, sur, oculta}, {}, 2, {}, {}, {1, 2, 3}},
        {"la que ya no está se borra", {norte, sur}, {1, 2, 9}, 1, {9}, {1, 2}, {}},
        {"conocidas y nuevas", {norte, sur, oculta}, {2}, 2, {}, {2}, {1, 3}},
        {"id repetido cuenta una vez", {norte, norte}, {}, 1, {}, {}, {1}},
    };
    // The plan holds whole branch records, so only their ids are compared.
    const auto ids = [](const std::vector<SucursalServidor>& v) {
        std::vector<int> r;
        for (const auto& s : v) r.push_back(s.id);
        return r;
    };
    for (const Caso& c : casos) {
        // The last argument is the warehouse; the applied test shows it landing in ALMACEN_ID.
        const PlanSucursales plan = configuracion::planificaSucursales(c.servidor, c.locales, c.principal, 5);
        EXPECT_EQ(plan.borrar, c.borrar) << c.nombre;
        EXPECT_EQ(ids(plan.actualizar), c.actualizar) << c.nombre;
        EXPECT_EQ(ids(plan.insertar), c.insertar) << c.nombre;
        EXPECT_EQ(plan.principal, c.principal) << c.nombre;
    }
    // A principal that is not among the server branches (7), or a negative warehouse, is rejected
    // before any plan exists.
    EXPECT_THROW(configuracion::planificaSucursales({norte}, {}, 7, 5), std::invalid_argument);
    EXPECT_THROW(configuracion::planificaSucursales({norte}, {}, 1, -1), std::invalid_argument);
}

// Applied: the stale branch goes, the hidden kind comes in as normal, and
// exactly one branch is principal, on the chosen warehouse.
TEST(PlanSucursales, SeAplicaConUnaSolaPrincipal) {
    MotorPrueba m;
    // The table is emptied so that the expected rows are the only ones left.
    m.ejecuta("delete from orb_sync_sucursales");
    m.ejecuta("insert into orb_sync_sucursales (sucursal_id, nombre, estatus, tipo) values (7, 'Viejo', 'A', 'N')");
    // Branch 9 is principal locally but is absent from the server list, so it is deleted anyway.
    m.ejecuta("insert into orb_sync_sucursales (sucursal_id, nombre, estatus, tipo) values (9, 'Quitada', 'A', 'P')");
    const std::vector<configuracion::SucursalServidor> servidor{
        {7, "Centro", "A", "N", 46000.0}, {8, "Oculta", "I", "L", std::nullopt}};
    m.sql->TStart();
    fb::Transaction& t = m.sql->tranUpd();
    configuracion::aplicaPlanSucursales(
        t, configuracion::planificaSucursales(servidor, configuracion::sucursalesLocales(t), 7, 3));
    m.sql->TCommit();
    // Branch 7 is renamed and becomes the only P, carrying warehouse 3. Branch 8 arrives with its
    // kind L turned into N, and its expected row has no ALMACEN_ID entry.
    EXPECT_EQ(m.filas("select sucursal_id, nombre, estatus, tipo, almacen_id from orb_sync_sucursales order by 1"),
              (std::vector<Fila>{{{"SUCURSAL_ID", "7"}, {"NOMBRE", "Centro"}, {"ESTATUS", "A"}, {"TIPO", "P"},
                                  {"ALMACEN_ID", "3"}},
                                 {{"SUCURSAL_ID", "8"}, {"NOMBRE", "Oculta"}, {"ESTATUS", "I"}, {"TIPO", "N"}}}));
}

namespace {

// For example, fila(3, …) yields table name "T3" and caption "Tabla 3". Tree nodes show the
// caption.
configuracion::FilaArbol fila(int id, const char* grupo, const char* grupo2, const char* tipo, int orden,
                              std::optional<bool> envia, std::optional<bool> recibe, bool captura) {
    return {id, grupo, grupo2, "T" + std::to_string(id), "Tabla " + std::to_string(id), tipo, orden,
            envia, recibe, captura};
}

std::vector<std::string> nombres(const std::vector<configuracion::NodoArbol>& nodos) {
    std::vector<std::string> r;
    for (const auto& n : nodos) r.push_back(n.nombre);
    return r;
}

}  // namespace

// Roots, groups and sub-groups in order; flags from the catalogue, or from
// the capture triggers when the catalogue has none; a choice reaches every
// table beneath the node and only those count as changed.
TEST(ArbolTablas, SeConstruyeYEligePorGrupo) {
    using configuracion::ArbolTablas;
    // The rows are given out of order, so the checks below also test the sorting.
    auto arbol = ArbolTablas::construye({
        fila(3, "VENTAS", "", "D", 1, true, false, false),
        fila(2, "ARTICULOS", "Precios", "C", 2, std::nullopt, std::nullopt, true),
        fila(1, "ARTICULOS", "Generales", "C", 1, false, true, true),
        fila(4, "ARTICULOS", "Generales", "", 0, false, false, false),
        fila(5, "BANCOS", "", "C", 1, std::nullopt, std::nullopt, false),
    });
    auto& raices = arbol.raices();
    // Kind C rows go under Catálogos and kind D rows under Documentos.
    ASSERT_EQ(nombres(raices), (std::vector<std::string>{"Catálogos", "Documentos"}));
    EXPECT_EQ(raices[0].id, configuracion::kRaizCatalogos);
    EXPECT_EQ(nombres(raices[0].hijos), (std::vector<std::string>{"ARTICULOS", "BANCOS"}));
    auto& articulos = raices[0].hijos[0];
    // Groups and sub-groups come out in name order.
    EXPECT_EQ(nombres(articulos.hijos), (std::vector<std::string>{"Generales", "Precios"}));
    // Tables sort by their order field, so table 4 (order 0) comes before table 1 (order 1). Table
    // 4 has an empty kind yet sits in its group's sub-group.
    EXPECT_EQ(nombres(articulos.hijos[0].hijos), (std::vector<std::string>{"Tabla 4", "Tabla 1"}));
    // A group with an empty sub-group holds its tables directly, so VENTAS's first child is
    // already the table.
    EXPECT_EQ(nombres(raices[1].hijos[0].hijos), std::vector<std::string>{"Tabla 3"});
    const auto& precios = articulos.hijos[1].hijos[0];
    // Table 2 has no catalogue flags and captura is true, so both flags come out true. Table 5
    // below has neither, so both come out false.
    EXPECT_EQ(precios.activo, (std::array<bool, 2>{true, true})) << "sin banderas: las de sus disparadores";
    EXPECT_EQ(raices[0].hijos[1].hijos[0].activo, (std::array<bool, 2>{false, false}));
    // Table 4 does not receive yet, and the ARTICULOS group reads as unmarked.
    EXPECT_TRUE(articulos.marcado(configuracion::kRecibir) == false);
    // Building the tree records no changes.
    EXPECT_TRUE(arbol.cambios().empty());

    // The choice reaches all three tables under ARTICULOS: sending off, receiving on.
    ArbolTablas::aplica(articulos, configuracion::Eleccion::SoloRecibir);
    EXPECT_TRUE(articulos.marcado(configuracion::kRecibir));
    EXPECT_FALSE(articulos.marcado(configuracion::kEnviar));
    std::vector<int> cambiadas;
    for (const auto& e : arbol.cambios()) {
        cambiadas.push_back(e.id);
        EXPECT_FALSE(e.envia);
        EXPECT_TRUE(e.recibe);
    }
    // Changes follow tree order (4 before 2). Table 1 already had send off and receive on, so it
    // is not listed.
    EXPECT_EQ(cambiadas, (std::vector<int>{4, 2})) << "la tabla 1 ya solo recibía";
}

// "Solo Recibir" on one group, saved: that group's tables stop being sent
// and their capture triggers, and only theirs, go inactive.
TEST(ArbolTablas, SoloRecibirApagaLosDisparadoresDeSuGrupo) {
    // The capture level gives the company its capture triggers, which the save must switch off.
    MotorPrueba m(pruebas::NivelEmpresa::Captura);
    // This trigger's name looks like a capture trigger by prefix, but it must survive.
    m.ejecuta("create trigger tr_sxbancos for bancos active after insert as begin end");
    // The query lists the active triggers of the relation bound to :t.
    const std::string activos =
        "select trim(rdb$trigger_name) nombre from rdb$triggers where rdb$relation_name = :t"
        " and coalesce(rdb$trigger_inactive, 0) = 0 order by 1";
    const auto antes = m.filas(activos, {"BANCOS"});
    const auto otrosAntes = m.filas(activos, {"ARTICULOS"});
    m.sql->TStart();
    // The tree is loaded in a read transaction that is committed before the tree is changed.
    auto arbol = configuracion::ArbolTablas::carga(m.sql->tranView(), "");
    m.sql->TCommit();
    configuracion::NodoArbol* bancos = nullptr;
    for (auto& g : arbol.raices()[0].hijos)
        if (g.nombre == "BANCOS") bancos = &g;
    ASSERT_NE(bancos, nullptr);
    configuracion::ArbolTablas::aplica(*bancos, configuracion::Eleccion::SoloRecibir);
    // After saving, the pending changes are cleared, as the next check shows.
    arbol.guarda(m.empresa.db(), "");

    EXPECT_TRUE(arbol.cambios().empty());
    EXPECT_EQ(m.filas("select distinct envia, recibe from orb_sync_tablas where grupo = 'BANCOS'"),
              (std::vector<Fila>{{{"ENVIA", "N"}, {"RECIBE", "S"}}}));
    // The ERP's own triggers (TR_SXBANCOS looks like a capture trigger to a
    // LIKE 'TR_S%') stay as they were.
    std::vector<Fila> ajenos;
    // The expected survivors are the BANCOS triggers from before that esDisparadorCaptura does not
    // classify as capture triggers.
    for (const auto& f : antes)
        if (!esquema::esDisparadorCaptura(f.at("NOMBRE"))) ajenos.push_back(f);
    EXPECT_EQ(m.filas(activos, {"BANCOS"}), ajenos);
    EXPECT_NE(std::find(ajenos.begin(), ajenos.end(), Fila{{"NOMBRE", "TR_SXBANCOS"}}), ajenos.end());
    // At least one BANCOS trigger went inactive, so the save did something.
    EXPECT_LT(ajenos.size(), antes.size());
    EXPECT_EQ(m.filas(activos, {"ARTICULOS"}), otrosAntes);
    // ARTICULOS has active triggers, so the unchanged comparison is not empty against empty.
    EXPECT_FALSE(otrosAntes.empty());
}

// The series advances like a letter counter with carry: Z→AA, AZ→BA, ZZ→AAA. Past ZZZ it yields
// "Error". Surrounding spaces are trimmed (" B " gives C), and four letters or an empty string
// come back unchanged.
TEST(SerieGeneral, SiguienteSerie) {
    const std::pair<const char*, const char*> casos[] = {
        {"A", "B"}, {"Z", "AA"}, {"AZ", "BA"}, {"ZZ", "AAA"}, {"AZZ", "BAA"}, {"ZZZ", "Error"}, {" B ", "C"},
        {"ABCD", "ABCD"}, {"", ""}};
    for (const auto& [s, siguiente] : casos) EXPECT_EQ(configuracion::siguienteSerie(s), siguiente) << s;
    EXPECT_EQ(configuracion::serieGeneral(" B\r\n\t"), "B");
    // The folio keeps its digits after the new letters. With no digits, as in "" or "@AB", it
    // becomes the series followed by 1.
    EXPECT_EQ(configuracion::folioConSerie("A15", "B"), "B15");
    EXPECT_EQ(configuracion::folioConSerie("", "B"), "B1");
    EXPECT_EQ(configuracion::folioConSerie("@AB", "C"), "C1");
}

// "Aplicar" then save: the first register's types get the series, the
// second register's the next one; a second purchase row of one type the
// next series; the rows reach the ERP through the same writer as head
// office's series.
TEST(SerieGeneral, SeAplicaYSeGuarda) {
    MotorPrueba m;
    // Both folio tables are emptied so that the expected rows are exactly the ones inserted here.
    m.ejecuta("delete from folios_cajas");
    m.ejecuta("delete from folios_compras");
    m.ejecuta("update or insert into cajas (caja_id, nombre) values (9501, 'Caja 1') matching (caja_id)");
    m.ejecuta("update or insert into cajas (caja_id, nombre) values (9502, 'Caja 2') matching (caja_id)");
    // Register 9501 has two types, V and D, on X, and register 9502 has V on Y.
    for (const char* c : {"(9501, 'V', 'X')", "(9501, 'D', 'X')", "(9502, 'V', 'Y')"})
        m.ejecuta(std::string("insert into folios_cajas (caja_id, tipo_docto, serie) values ") + c);
    m.ejecuta("insert into folios_compras (folio_compras_id, tipo_docto, serie) values (9601, 'C', 'Q')");
    m.ejecuta("insert into folios_compras (folio_compras_id, tipo_docto, serie) values (9602, 'C', 'Q')");
    m.sql->TStart();
    auto series = configuracion::CargaSeries(m.sql->fbDB, m.sql->tranUpd());
    const std::set<std::string> tipos{"PV", "CM"};
    // An empty result means the series was applied with no message.
    EXPECT_EQ(configuracion::aplicaSerieGeneral(series, "K", tipos), "");
    EXPECT_FALSE(configuracion::serieRepetidaEnCajas(series));
    // These rows go to the same GuardaSeries writer used for head office's series.
    auto filas = configuracion::filasSeries(series, "K", tipos);
    std::string requisiciones;
    configuracion::GuardaSeries(*filas, {m.sql->tranUpd(), [&] { return requisiciones; },
                                         [&](const std::string& f) { requisiciones = f; }, &m.log});
    m.sql->TCommit();
    EXPECT_EQ(m.filas("select caja_id, tipo_docto, serie from folios_cajas order by 1, 2"),
              (std::vector<Fila>{{{"CAJA_ID", "9501"}, {"TIPO_DOCTO", "D"}, {"SERIE", "K"}},
                                 {{"CAJA_ID", "9501"}, {"TIPO_DOCTO", "V"}, {"SERIE", "K"}},
                                 {{"CAJA_ID", "9502"}, {"TIPO_DOCTO", "V"}, {"SERIE", "L"}}}));
    // The two C purchase rows get K and then the next series, L.
    EXPECT_EQ(m.filas("select serie from folios_compras order by folio_compras_id"),
              (std::vector<Fila>{{{"SERIE", "K"}}, {{"SERIE", "L"}}}));

    // Past "ZZZ" the registers stop with the message.
    EXPECT_NE(configuracion::aplicaSerieGeneral(series, "ZZZ", {"PV"}).find("Caja 2"), std::string::npos);
}
