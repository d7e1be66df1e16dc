/*
 * Tests the demo data generator. Each EmpresaDemo builds a temporary company with creaEmpresa,
 * fills it with generaDemo for 60 items from one seed, and reads results back as text. One test
 * compares three companies to show that the seed changes only surrogate keys, never business
 * content. The other checks that the generated documents leave the traces the ERP itself would:
 * counts, links, charges, balances and folios.
 */
#include <gtest/gtest.h>

#include "db/fb/Sentencia.h"
#include "erp/Demo.h"
#include "erp/demo/Valores.h"
#include "support/ServidorPruebas.h"

using namespace vx;
using vx::pruebas::BaseTemporal;

namespace {

// Sizes every demo here; the expected counts come from erp::demo::Tamano built with the same
// value.
constexpr std::size_t kArticulos = 60;

// A company with demo data of one seed.
struct EmpresaDemo {
    explicit EmpresaDemo(std::uint32_t semilla) : base("demo" + std::to_string(semilla)) {
        erp::creaEmpresa(base.db(), {.semilla = semilla, .avance = {}});
        resumen = erp::generaDemo(base.db(), {.semilla = semilla, .articulos = kArticulos, .avance = {}});
    }
    // The rows of a query, one line each, columns separated by "|".
    std::string volcado(const std::string& sql) {
        fb::Transaction t(base.db());
        fb::Statement q(t);
        q.setSQL(sql);
        std::string r;
        // Each row is its column values as text joined by "|" and ended by a newline, so an empty
        // result is an empty string.
        for (q.exec(); !q.eof(); q.next()) {
            for (unsigned i = 0; i < q.fieldCount(); ++i) r += (i ? "|" : "") + q.field(i).asString();
            r += "\n";
        }
        return r;
    }
    // Meant for single-value queries: stoll parses the leading number and ignores the trailing
    // newline.
    std::int64_t entero(const std::string& sql) { return std::stoll(volcado(sql)); }

    BaseTemporal base;
    erp::ResumenDemo resumen;
};

// What a demo holds, by business key and with its keys.
const char* kConLlaves[] = {
    "select articulo_id, nombre from articulos order by nombre",
    "select c.cliente_id, c.nombre, k.clave_cliente, d.dir_cli_id from clientes c"
    " left join claves_clientes k on k.cliente_id = c.cliente_id"
    " left join dirs_clientes d on d.cliente_id = c.cliente_id order by c.nombre",
    "select docto_pv_id, tipo_docto, folio, cliente_id, fecha_hora_creacion, importe_neto from doctos_pv"
    " order by tipo_docto, folio",
    "select d.docto_in_id, n.nombre, d.folio, d.fecha_hora_creacion, d.aplicado from doctos_in d"
    " join conceptos_in n on n.concepto_in_id = d.concepto_in_id order by n.nombre, d.folio",
    "select docto_cc_id, folio, naturaleza_concepto from doctos_cc order by folio, naturaleza_concepto",
};
// Business columns only, with positional order by, so the dump is the same whatever the seed.
const char* kNegocio[] = {
    "select a.nombre, k.clave_articulo, p.precio from articulos a join claves_articulos k on k.articulo_id ="
    " a.articulo_id join precios_articulos p on p.articulo_id = a.articulo_id order by 1, 2, 3",
    "select c.nombre, k.clave_cliente from clientes c left join claves_clientes k on k.cliente_id = c.cliente_id"
    " order by 1",
    "select d.tipo_docto, d.folio, c.nombre, d.fecha_hora_creacion, d.importe_neto from doctos_pv d"
    " join clientes c on c.cliente_id = d.cliente_id order by 1, 2",
    "select n.nombre, d.folio, a.nombre, p.unidades from doctos_in d"
    " join conceptos_in n on n.concepto_in_id = d.concepto_in_id join doctos_in_det p on p.docto_in_id = d.docto_in_id"
    " join articulos a on a.articulo_id = p.articulo_id order by 1, 2, 3, 4",
    "select a.nombre, l.nombre, s.ano, s.mes, s.entradas_unidades, s.salidas_unidades from saldos_in s"
    " join articulos a on a.articulo_id = s.articulo_id join almacenes l on l.almacen_id = s.almacen_id"
    " order by 1, 2, 3, 4",
};

}  // namespace

TEST(DemoErp, LaSemillaSoloCambiaLasLlaves) {
    EmpresaDemo una(1), otraIgual(1), otra(2);
    // At least ten rows per item in total, and the per-table row counts do not depend on the seed.
    EXPECT_GT(una.resumen.total(), 10 * kArticulos);
    EXPECT_EQ(una.resumen.filas, otra.resumen.filas);
    for (const char* sql : kConLlaves) {
        EXPECT_EQ(una.volcado(sql), otraIgual.volcado(sql)) << sql;
        // The surrogate ids in these queries must repeat exactly for seed 1 and differ for seed 2.
        EXPECT_NE(una.volcado(sql), otra.volcado(sql)) << sql;
    }
    for (const char* sql : kNegocio) EXPECT_EQ(una.volcado(sql), otra.volcado(sql)) << sql;
}

TEST(DemoErp, LosDocumentosDejanLoQueDejaElErp) {
    EmpresaDemo demo(3);
    const erp::demo::Tamano t(kArticulos);
    // Counts per type must match Tamano exactly: items, sales V and returns D.
    EXPECT_EQ(demo.entero("select count(*) from articulos"), static_cast<std::int64_t>(t.articulos));
    EXPECT_EQ(demo.entero("select count(*) from doctos_pv where tipo_docto = 'V'"),
              static_cast<std::int64_t>(t.ventas));
    EXPECT_EQ(demo.entero("select count(*) from doctos_pv where tipo_docto = 'D'"),
              static_cast<std::int64_t>(t.devoluciones));
    // Every ticket applied, with its inventory document; named clients charged.
    EXPECT_EQ(demo.volcado("select count(*) from doctos_pv v where aplicado <> 'S' or not exists"
                           " (select 1 from doctos_entre_sis s where s.clave_sis_fte = 'PV'"
                           "  and s.docto_fte_id = v.docto_pv_id and s.clave_sis_dest = 'IN')"),
              "0\n");
    // Each sale to a client other than the one named by CLIENTE_EVENTUAL_PV_ID must have one
    // charge in doctos_cc with nature C.
    EXPECT_EQ(demo.entero("select count(*) from doctos_cc where naturaleza_concepto = 'C'"),
              demo.entero("select count(*) from doctos_pv where tipo_docto = 'V' and cliente_id <> "
                          "(select cast(valor as integer) from preferencia_empresa('CLIENTE_EVENTUAL_PV_ID'))"));
    // The monthly balances are the applied lines, entries and exits.
    EXPECT_EQ(demo.volcado("select sum(entradas_unidades) - sum(salidas_unidades) from saldos_in"),
              demo.volcado("select sum(iif(d.tipo_movto = 'E', d.unidades, -d.unidades)) from doctos_in_det d"
                           " join doctos_in m on m.docto_in_id = d.docto_in_id where m.aplicado = 'S'"));
    // The next folio of the adjustment exit concept is one past the number of exits generated,
    // built by erp::demo::folio with the SA prefix, plus the newline volcado appends.
    EXPECT_EQ(demo.volcado("select sig_folio from conceptos_in where nombre = 'Salida por ajuste'"),
              erp::demo::folio("SA", t.salidas + 1) + "\n");
}
