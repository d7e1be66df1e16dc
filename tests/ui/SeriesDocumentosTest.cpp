// The series frame over a company whose ERP keeps folios per ERP branch:
// "Sucursal A.S." filters the lists and names the branch whose concept
// folios are saved; a failing check keeps everything as it was and shows
// where the fault is.
#include <gtest/gtest.h>

#include "support/Consultas.h"
#include "support/EmpresaPrueba.h"
#include "ui/AvisosGrabados.h"
#include "ui/SeriesDocumentos.h"

using namespace vx;
using pruebas::ejecuta;
using pruebas::filas;

namespace {

// Transaction options for writing: read committed with record versions, and nowait so a lock
// conflict fails at once instead of blocking the test.
const std::vector<std::string> kEscritura{"write", "read_committed", "rec_version", "nowait"};

// Commits only when SaveSeries succeeds; on failure the transaction goes out of scope uncommitted,
// which the later check that nothing was written relies on.
bool guarda(TfSeriesDocumentos& marco, fb::Database& db) {
    fb::Transaction t(db, kEscritura);
    if (!marco.SaveSeries(t)) return false;
    t.commit();
    return true;
}

}  // namespace

TEST(SeriesDocumentos, LaSucursalASFiltraYGuardaSusFolios) {
    pruebas::AvisosGrabados avisos;
    pruebas::EmpresaPrueba empresa;
    fb::Database& db = empresa.db();
    // Two branches, Norte (9001) and Sur (9002), each with its own folio row for concept 9101 and
    // its own sales series rows; Sur holds three sales rows, two of them type 'R' (9303 and 9304).
    ejecuta(db, "insert into sucursales (sucursal_id, nombre, tipo_elemento) values (9001, 'Norte', 'S')");
    ejecuta(db, "insert into sucursales (sucursal_id, nombre, tipo_elemento) values (9002, 'Sur', 'S')");
    ejecuta(db, "insert into conceptos_in (concepto_in_id, nombre, naturaleza) values (9101, 'Entrada Hub', 'E')");
    ejecuta(db, "insert into folios_conceptos values (9201, 'IN', 9101, 'A', 5, 9001)");
    ejecuta(db, "insert into folios_conceptos values (9202, 'IN', 9101, 'A', 7, 9002)");
    ejecuta(db, "insert into folios_ventas (folio_ventas_id, tipo_docto, serie, sucursal_id) values (9301, 'F', 'X', 9001)");
    ejecuta(db, "insert into folios_ventas (folio_ventas_id, tipo_docto, serie, sucursal_id) values (9302, 'F', 'X', 9002)");
    ejecuta(db, "insert into folios_ventas (folio_ventas_id, tipo_docto, serie, sucursal_id) values (9303, 'R', 'X', 9002)");
    ejecuta(db, "insert into folios_ventas (folio_ventas_id, tipo_docto, serie, sucursal_id) values (9304, 'R', 'Y', 9002)");

    TfSeriesDocumentos marco;
    std::vector<std::string> preguntas;
    bool respuesta = false;
    marco.confirma = [&](const QString& titulo, const QString& pregunta) {
        preguntas.push_back((titulo + ": " + pregunta).toStdString());
        return respuesta;
    };
    marco.cambiar.at("PV")->setChecked(false);
    marco.llenaSeries(db);
    ASSERT_TRUE(marco.vSucursales->isEnabled());
    // Matriz plus the two inserted branches gives three entries.
    EXPECT_EQ(marco.vSucursales->count(), 3);
    EXPECT_EQ(marco.vSucursales->currentText(), "Matriz") << "la matriz se propone";
    EXPECT_EQ(marco.rejillas.at("VE")->rowCount(), 4) << "hasta elegir se ven todas";
    // Choosing Sur leaves its three sales rows (9302 to 9304) and its one concept folio row
    // (9202).
    marco.vSucursales->setCurrentIndex(marco.vSucursales->findText("Sur"));
    ASSERT_EQ(marco.rejillas.at("VE")->rowCount(), 3);
    EXPECT_EQ(marco.rejillas.at("IN")->rowCount(), 1);

    marco.vSerieGen->setText("S");
    // The confirmation callback records each question and answers with `respuesta`, false here, so
    // the apply stops after asking once.
    EXPECT_FALSE(marco.vAplicarClick()) << "dos remisiones: se pregunta y No detiene";
    EXPECT_EQ(preguntas, (std::vector<std::string>{
                             "Confirmación: Existen tipos de documentos repetidos en 'Ventas', ¿Desea Continuar?"}));
    respuesta = true;
    ASSERT_TRUE(marco.vAplicarClick());
    // After a confirmed apply the chosen branch, Sur, is the one whose concept folios are saved.
    EXPECT_EQ(marco.iSucursalAS, 9002);
    // "SURE1" fails the physical inventory folio check; the save returns false, the grid tabs
    // switch to "IN" and Sur's sales row keeps its old series.
    marco.vFolioIF->setText("SURE1");
    EXPECT_FALSE(guarda(marco, db));
    EXPECT_EQ(avisos.textos.back(), "Aviso del sistema: El folio del inventario físico no tiene un formato válido.");
    EXPECT_EQ(marco.PagesDocs->tabText(marco.PagesDocs->currentIndex()), "IN");
    EXPECT_EQ(filas(db, "select serie from folios_ventas where folio_ventas_id = 9302"), "X") << "nada se escribe";

    marco.vFolioIF->setText("S1");
    ASSERT_TRUE(guarda(marco, db)) << avisos.textos.back();
    // Norte's row 9301 keeps "X"; Sur's rows 9302, 9303 and 9304 end as "S", "S" and "T".
    EXPECT_EQ(filas(db, "select list(serie, ',') from (select serie from folios_ventas where folio_ventas_id > 9300 "
                        "order by folio_ventas_id)"),
              "X,S,S,T");
    // Only Sur's concept folio row (9202) takes the new series; Norte's (9201) keeps "A".
    EXPECT_EQ(filas(db, "select list(serie, ',') from (select serie from folios_conceptos where concepto_id = 9101 "
                        "order by folio_concepto_id)"),
              "A,S");
    // The folio "S1" is stored as the series followed by its number padded to eight digits: "S" +
    // "00000001".
    EXPECT_EQ(filas(db, "select valor from registry where nombre = 'SIG_FOLIO_INVFIS'"), "S00000001");
}
