// The pieces of the configuration head office sends: document series into
// the ERP's folio tables and the report of a new replication tree.
#include <gtest/gtest.h>

#include "engine/MotorPrueba.h"
#include "engine/configuracion/ArbolReplicacion.h"
#include "engine/configuracion/SeriesDocumentos.h"

using namespace vx;
using vx::pruebas::Fila;
using vx::pruebas::MotorPrueba;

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
    for (const Caso& c : casos) EXPECT_EQ(configuracion::reemplazaSerie(c.folio, c.serie), c.esperado) << c.folio;
}

// Each kind's series reach its folio table; a concept the branch lacks and
// an unknown kind change nothing.
TEST(Series, SeGuardanPorTipo) {
    MotorPrueba m;
    m.ejecuta("insert into conceptos_in (concepto_in_id, nombre, naturaleza) values (9101, 'Entrada Hub', 'E')");
    m.ejecuta("insert into folios_conceptos (folio_concepto_id, sistema, concepto_id, serie) values (9201, 'IN', 9101, 'A')");
    m.ejecuta("insert into folios_conceptos (folio_concepto_id, sistema, concepto_id, serie) values (9202, 'IN', 9101, 'A')");
    m.ejecuta("insert into folios_compras (folio_compras_id, tipo_docto, serie) values (9301, 'C', 'A')");
    TablaMemoria series("SERIES");
    for (const char* c : {"tipo", "clave", "serie"}) series.agregaCampo(c, tipo::kTexto, 50);
    series.agregaCampo("id", tipo::kEntero);
    series.abre();
    for (const auto& fila : std::vector<std::vector<std::string>>{{"GR", "", "Z", "0"},
                                                                   {"IN", "Entrada Hub", "B", "9201"},
                                                                   {"IN", "No existe", "C", "9202"},
                                                                   {"CM", "C", "D", "9301"},
                                                                   {"ZZ", "C", "E", "9301"}}) {
        series.agrega();
        for (std::size_t i = 0; i < fila.size(); ++i) series.campo(i).setTexto(fila[i]);
        series.graba();
    }
    std::string requisiciones = "Q00000010";
    m.sql->TStart();
    configuracion::GuardaSeries(series, {m.sql->tranUpd(), [&] { return requisiciones; },
                                         [&](const std::string& f) { requisiciones = f; }, &m.log});
    m.sql->TCommit();
    EXPECT_EQ(m.filas("select folio_concepto_id, serie from folios_conceptos where concepto_id = 9101 order by 1"),
              (std::vector<Fila>{{{"FOLIO_CONCEPTO_ID", "9201"}, {"SERIE", "B"}},
                                 {{"FOLIO_CONCEPTO_ID", "9202"}, {"SERIE", "A"}}}));
    EXPECT_EQ(m.filas("select serie from folios_compras where folio_compras_id = 9301"),
              (std::vector<Fila>{{{"SERIE", "D"}}}));
    for (const char* linea : {"  La nueva serie general es: Z", " -> Inventarios.", " -> Compras."})
        EXPECT_TRUE(m.log.contiene(linea)) << linea;
}

TEST(ArbolReplicacion, ElReporteAgrupaYCuenta) {
    using configuracion::CambioArbol;
    const std::vector<CambioArbol> cambios{{"Documentos", "Ventas", "D", 1, true, false},
                                           {"Catálogos", "Líneas", "C", 2, false, true},
                                           {"Catálogos", "Artículos", "C", 1, true, true}};
    EXPECT_EQ(configuracion::reporteArbol(cambios),
              (std::vector<std::string>{"Catálogos", " + Artículos  E:Si  R:Si", " + Líneas     E:No  R:Si",
                                        "Documentos", " + Ventas     E:Si  R:No", "",
                                        "Se modificó la replicación de 2 catálogos y 1 documento."}));
    EXPECT_EQ(configuracion::reporteArbol({cambios[1]}).back(), "Se modificó la replicación de 1 catálogo.");
    EXPECT_EQ(configuracion::reporteArbol({}),
              std::vector<std::string>{"No se modificó ninguna configuración de replicación."});
}
