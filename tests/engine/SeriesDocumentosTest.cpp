// The series frame's logic without widgets: the ERP branch filter, the
// checks before saving and what the save writes.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "db/Registro.h"
#include "engine/MotorPrueba.h"
#include "engine/configuracion/EscrituraSeries.h"
#include "engine/configuracion/RevisionSeries.h"
#include "engine/configuracion/SerieGeneral.h"
#include "engine/configuracion/SeriesDocumentos.h"
#include "engine/configuracion/SucursalesErp.h"

using namespace vx;
using namespace vx::configuracion;
using vx::pruebas::Fila;
using vx::pruebas::MotorPrueba;

namespace {

// A row of a list, its fields by name.
void agrega(SeriesCargadas& s, ListaSeries lista, const std::vector<std::pair<const char*, std::string>>& campos) {
    TablaMemoria& t = *s.listas[lista];
    t.agrega();
    for (const auto& [nombre, valor] : campos) t.campo(std::string_view(nombre)).setTexto(valor);
    t.graba();
}

void caja(SeriesCargadas& s, const char* nombre, const char* tipo, const char* serie) {
    agrega(s, Cajas, {{"Caja", nombre}, {"tipo_docto", tipo}, {"Serie", serie}});
}

void venta(SeriesCargadas& s, int id, const char* tipo, const char* serie, int sucursal = 1) {
    agrega(s, Ventas,
           {{"folio_ventas_id", std::to_string(id)}, {"tipo_docto", tipo}, {"Serie", serie},
            {"sucursal_id", std::to_string(sucursal)}});
}

}  // namespace

TEST(RevisionSeries, FolioDeInventarioFisico) {
    const std::pair<const char*, bool> casos[] = {
        {"IF0000001", true}, {"ABC00012", true}, {"abc12", true},  {"123", true},    {" A B 1", true},
        {"AB-1/2", true},    {"ABCD1", false},   {"A1B", false},   {"A12b", false},  {"1-A", false},
    };
    for (const auto& [folio, valido] : casos) EXPECT_EQ(folioInventarioValido(folio), valido) << folio;
}

// Each check reports the first offending row of its kind's list, and only
// for the kinds being changed; registers come before sales.
TEST(RevisionSeries, LaPrimeraFallaDeLosTiposMarcados) {
    struct Caso {
        const char* nombre;
        void (*llena)(SeriesCargadas&);
        std::set<std::string> tipos;
        std::optional<std::string> tipoFalla;
        std::optional<std::size_t> fila;
        std::int64_t filtro = 0;
    };
    const Caso casos[] = {
        {"tipos distintos comparten serie", [](SeriesCargadas& s) { venta(s, 1, "F", "A"); venta(s, 2, "R", "A"); },
         {"VE"}, std::nullopt, std::nullopt},
        {"dos folios de facturas con la misma serie",
         [](SeriesCargadas& s) { venta(s, 1, "R", "A"); venta(s, 2, "F", "B"); venta(s, 3, "F", "B"); },
         {"VE"}, "VE", 1},
        {"la repetida fuera del filtro no cuenta",
         [](SeriesCargadas& s) { venta(s, 1, "F", "A", 1); venta(s, 2, "F", "A", 2); }, {"VE"}, std::nullopt,
         std::nullopt, 2},
        {"ventas sin marcar", [](SeriesCargadas& s) { venta(s, 1, "F", "A"); venta(s, 2, "F", "A"); }, {"PV"},
         std::nullopt, std::nullopt},
        {"dos cajas, un tipo, una serie",
         [](SeriesCargadas& s) { caja(s, "Caja 1", "V", "A"); caja(s, "Caja 1", "D", "A"); caja(s, "Caja 2", "V", "A"); },
         {"PV"}, "PV", 0},
        {"una caja con todos sus tipos en la serie",
         [](SeriesCargadas& s) { caja(s, "Caja 1", "V", "A"); caja(s, "Caja 1", "D", "A"); caja(s, "Caja 2", "V", "B"); },
         {"PV"}, std::nullopt, std::nullopt},
        {"cajas antes que ventas",
         [](SeriesCargadas& s) {
             caja(s, "Caja 1", "V", "A"); caja(s, "Caja 2", "V", "A");
             venta(s, 1, "F", "A"); venta(s, 2, "F", "A");
         },
         {"PV", "VE"}, "PV", 0},
    };
    for (const Caso& c : casos) {
        SeriesCargadas s = seriesVacias();
        c.llena(s);
        s.sucursal_id = c.filtro;
        const auto falla = revisaSeries(s, c.tipos, "IF1");
        EXPECT_EQ(falla ? std::optional(falla->tipo) : std::nullopt, c.tipoFalla) << c.nombre;
        EXPECT_EQ(falla ? falla->fila : std::nullopt, c.fila) << c.nombre;
    }
    SeriesCargadas s = seriesVacias();
    const auto folio = revisaSeries(s, {"IN"}, "ABCD1");
    ASSERT_TRUE(folio);
    EXPECT_EQ(folio->mensaje, "El folio del inventario físico no tiene un formato válido.");
    EXPECT_FALSE(revisaSeries(s, {"VE"}, "ABCD1"));
}

// Invoices and returns of sales have a folio row per invoicing mode; any
// other repeated type, and any in purchases, is asked about.
TEST(RevisionSeries, TiposRepetidos) {
    struct Caso {
        ListaSeries lista;
        std::vector<const char*> tipos;
        bool repetido;
    };
    const Caso casos[] = {
        {Ventas, {"F", "F", "D", "D", "R"}, false}, {Ventas, {"F", "R", "R"}, true},
        {Compras, {"C", "D", "O"}, false},          {Compras, {"D", "C", "D"}, true},
    };
    for (const Caso& c : casos) {
        SeriesCargadas s = seriesVacias();
        for (const char* tipo : c.tipos) agrega(s, c.lista, {{"tipo_docto", tipo}});
        EXPECT_EQ(tipoRepetido(s, c.lista), c.repetido) << c.tipos.size();
    }
}

// "Aplicar" gives the first row of every sales type the general series and
// a second row of a type the next one: that passes. Past "ZZZ" the rows of
// one type repeat a series, and the save is refused.
TEST(RevisionSeries, LasSeriesAplicadasAVentas) {
    SeriesCargadas s = seriesVacias();
    venta(s, 1, "F", "X");
    venta(s, 2, "F", "Y");
    venta(s, 3, "R", "Z");
    ASSERT_EQ(aplicaSerieGeneral(s, "G", {"VE"}), "");
    EXPECT_FALSE(revisaSeries(s, {"VE"}, ""));
    venta(s, 4, "F", "W");
    ASSERT_EQ(aplicaSerieGeneral(s, "ZZZ", {"VE"}), "");
    const auto falla = revisaSeries(s, {"VE"}, "");
    ASSERT_TRUE(falla);
    EXPECT_EQ(falla->mensaje, "Hay una serie repetida, debe configurar las series de Ventas manualmente.");
}

// Two ERP branches: the filter shows and applies one branch's rows; the
// save writes the concept folios of the chosen branch (or of every branch),
// the next physical-count folio (created when missing) and the general
// series; an ERP without per-branch folios keeps the concept's next folio.
TEST(SeriesMarco, FiltraYGuardaLaSucursalElegida) {
    MotorPrueba m;
    m.ejecuta("insert into sucursales (sucursal_id, nombre, tipo_elemento, es_matriz) values (9001, 'Norte', 'S', false)");
    m.ejecuta("insert into sucursales (sucursal_id, nombre, tipo_elemento, es_matriz) values (9002, 'Sur', 'S', false)");
    m.ejecuta("insert into sucursales (sucursal_id, nombre, tipo_elemento, es_matriz) values (9003, 'Zona', 'Z', true)");
    m.ejecuta("insert into conceptos_in (concepto_in_id, nombre, naturaleza) values (9101, 'Entrada Hub', 'E')");
    m.ejecuta("insert into folios_conceptos values (9201, 'IN', 9101, 'A', 5, 9001)");
    m.ejecuta("insert into folios_conceptos values (9202, 'IN', 9101, 'A', 7, 9002)");
    m.ejecuta("insert into folios_ventas (folio_ventas_id, tipo_docto, serie, sucursal_id) values (9301, 'F', 'X', 9001)");
    m.ejecuta("insert into folios_ventas (folio_ventas_id, tipo_docto, serie, sucursal_id) values (9302, 'F', 'X', 9002)");
    m.ejecuta("delete from registry where nombre = 'SIG_FOLIO_INVFIS'");
    m.sql->TStart();
    fb::Transaction& t = m.sql->tranUpd();

    const auto sucursales = sucursalesErp(m.sql->fbDB, t);
    std::vector<std::string> nombres;
    for (const auto& s : sucursales) nombres.push_back(s.nombre);
    EXPECT_EQ(nombres, (std::vector<std::string>{"Matriz", "Norte", "Sur"}));
    EXPECT_EQ(sucursales.at(sucursalPropuesta(sucursales)).nombre, "Matriz");

    SeriesCargadas s = CargaSeries(m.sql->fbDB, t);
    ASSERT_TRUE(s.foliosConceptos);
    s.sucursal_id = 9002;
    EXPECT_EQ(s.filasVisibles(Ventas).size(), 1u);
    ASSERT_EQ(aplicaSerieGeneral(s, "S", {"IN", "VE"}), "");
    ASSERT_FALSE(revisaSeries(s, {"IN", "VE"}, "S1"));
    escribeSeries(s, {{"IN", "VE"}, "S", "S1", 9002}, t);
    m.sql->TCommit();
    EXPECT_EQ(m.filas("select folio_concepto_id, serie from folios_conceptos where concepto_id = 9101 order by 1"),
              (std::vector<Fila>{{{"FOLIO_CONCEPTO_ID", "9201"}, {"SERIE", "A"}},
                                 {{"FOLIO_CONCEPTO_ID", "9202"}, {"SERIE", "S"}}}));
    EXPECT_EQ(m.filas("select folio_ventas_id, serie from folios_ventas where folio_ventas_id > 9300 order by 1"),
              (std::vector<Fila>{{{"FOLIO_VENTAS_ID", "9301"}, {"SERIE", "X"}},
                                 {{"FOLIO_VENTAS_ID", "9302"}, {"SERIE", "S"}}}));
    EXPECT_EQ(m.filas("select r.nombre, r.valor from registry r join registry p on p.elemento_id = r.padre_id"
                      " where p.nombre = 'PreferenciasEmpresa' and r.nombre like '%INVFIS' order by 1"),
              (std::vector<Fila>{{{"NOMBRE", "FOLIO_AUTOM_INVFIS"}, {"VALOR", "S"}},
                                 {{"NOMBRE", "SIG_FOLIO_INVFIS"}, {"VALOR", "S00000001"}}}));

    // Every branch: the concept's folios of both.
    m.sql->TStart();
    s.sucursal_id = 0;
    ASSERT_EQ(aplicaSerieGeneral(s, "T", {"IN"}), "");
    escribeSeries(s, {{"IN"}, "T", "T1", 0}, m.sql->tranUpd());
    {
        RegistroEn registro(m.sql->tranUpd());
        EXPECT_EQ(registro.lee(serieGeneralGuardada()), "T");
    }
    m.sql->TCommit();
    EXPECT_EQ(m.filas("select serie from folios_conceptos where concepto_id = 9101 order by 1"),
              (std::vector<Fila>{{{"SERIE", "T"}}, {{"SERIE", "T"}}}));

    // Without per-branch folios: series and consecutive into the next folio.
    m.sql->TStart();
    s.foliosConceptos = false;
    s.sucursal_id = 9002;
    escribeSeries(s, {{"IN"}, "T", "T1", 0}, m.sql->tranUpd());
    m.sql->TCommit();
    EXPECT_EQ(m.filas("select sig_folio, folio_autom from conceptos_in where concepto_in_id = 9101"),
              (std::vector<Fila>{{{"SIG_FOLIO", "T00000007"}, {"FOLIO_AUTOM", "S"}}}));
}

// A kind that fails half-way through the save leaves the kinds before it
// as they were: the frame's save is one transaction.
TEST(SeriesMarco, UnaFallaNoDejaMediasSeries) {
    MotorPrueba m;
    m.ejecuta("update or insert into cajas (caja_id, nombre) values (9501, 'Caja 1') matching (caja_id)");
    m.ejecuta("insert into folios_cajas (caja_id, tipo_docto, serie) values (9501, 'V', 'X')");
    m.ejecuta("insert into folios_ventas (folio_ventas_id, tipo_docto, serie) values (9301, 'F', 'X')");
    m.ejecuta("create exception vx_prueba_serie 'serie rechazada'");
    m.ejecuta("create trigger vx_prueba_rechaza for folios_ventas before update as begin exception vx_prueba_serie; end");
    m.sql->TStart();
    SeriesCargadas s = CargaSeries(m.sql->fbDB, m.sql->tranUpd());
    ASSERT_EQ(aplicaSerieGeneral(s, "K", {"PV", "VE"}), "");
    EXPECT_THROW(escribeSeries(s, {{"PV", "VE"}, "K", "", 0}, m.sql->tranUpd()), std::exception);
    m.sql->TRollback();
    EXPECT_EQ(m.filas("select serie from folios_cajas where caja_id = 9501"), (std::vector<Fila>{{{"SERIE", "X"}}}));
}
