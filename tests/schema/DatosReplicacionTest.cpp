// The seed rows of replication and the repairs of older versions' data.
#include <gtest/gtest.h>

#include "support/Consultas.h"
#include "schema/datos/DatosReplicacion.h"
#include "support/EmpresaPrueba.h"

using namespace vx;
using pruebas::EmpresaPrueba;
using pruebas::filas;

namespace {

// Runs each statement in the given order through ejecutaDirecto, so a statement can depend on rows
// written by the ones before it, as the UPDATE and the ORB_SYNC_TMAX inserts of table 800 do.
void ejecuta(fb::Database& db, std::initializer_list<const char*> sentencias) {
    for (const char* s : sentencias) db.ejecutaDirecto(s);
}

}  // namespace

// Changes a site's choices, then checks that running the seed again restores the seeded rows.
// Table 11 gets new flags, description, group and order, group CLIENTES gets a new order, and
// table 1027 is deleted. After insertaDatos, the ENVIA/RECIBE choices and the group's order must
// stay as the site set them, while the description, GRUPO2, ORDEN and the deleted row come back.
TEST(DatosReplicacion, OtraSiembraRestauraLoSembradoYConservaLoDelSitio) {
    EmpresaPrueba empresa(pruebas::NivelEmpresa::Captura);
    fb::Database& db = empresa.db();
    // Baseline of the seed at this level: COUNT of a column skips nulls, so 102 seeded rows have
    // no GRUPO and 5 have no TIPO.
    EXPECT_EQ(filas(db, "SELECT COUNT(*), COUNT(GRUPO), COUNT(TIPO) FROM ORB_SYNC_TABLAS"), "333,231,328");
    EXPECT_EQ(filas(db, "SELECT COUNT(*) FROM ORB_SYNC_GRUPOS"), "16");
    // The filas output joins columns with commas and rows with semicolons, with nulls as empty
    // fields, so ",,,Activos fijos,,C" is table 13 with only a description and a type.
    EXPECT_EQ(filas(db, "SELECT GRUPO, GRUPO2, ORDEN, DESCRIPCION, MOSTRAR, TIPO FROM ORB_SYNC_TABLAS WHERE ID IN (13, 1026, 2000)"
                        " ORDER BY ID"),
              ",,,Activos fijos,,C;ARTICULOS,Ofertas,73,Ofertas Mix & Match,S,C;COMUN,,-100,,N,");

    ejecuta(db, {"UPDATE ORB_SYNC_TABLAS SET ENVIA = 'S', RECIBE = 'N', DESCRIPCION = 'Otra', GRUPO2 = NULL,"
                 " ORDEN = 99 WHERE ID = 11",
                 "UPDATE ORB_SYNC_GRUPOS SET ORDEN = 1 WHERE NOMBRE = 'CLIENTES'",
                 "DELETE FROM ORB_SYNC_TABLAS WHERE ID = 1027"});
    std::vector<std::string> avisos;
    esquema::insertaDatos(db, [&](const std::string& a) { avisos.push_back(a); });
    // gtest evaluates the streamed message only when the expectation fails, so front() is read
    // only when at least one warning exists.
    EXPECT_TRUE(avisos.empty()) << avisos.front();
    // The flags S and N set above survive, but DESCRIPCION, GRUPO2 and ORDEN return to the seeded
    // Clientes, Clientes and 15.
    EXPECT_EQ(filas(db, "SELECT ENVIA, RECIBE, DESCRIPCION, GRUPO2, ORDEN FROM ORB_SYNC_TABLAS WHERE ID = 11"),
              "S,N,Clientes,Clientes,15");
    EXPECT_EQ(filas(db, "SELECT ORDEN FROM ORB_SYNC_GRUPOS WHERE NOMBRE = 'CLIENTES'"), "1");
    EXPECT_EQ(filas(db, "SELECT DESCRIPCION FROM ORB_SYNC_TABLAS WHERE ID = 1027"), "Traslados");
}

// Plants data left by older versions, then checks that insertaDatos repairs each case.
TEST(DatosReplicacion, ReparacionesDeVersionesAnteriores) {
    EmpresaPrueba empresa(pruebas::NivelEmpresa::Captura);
    fb::Database& db = empresa.db();
    ejecuta(db, {
        // Queue rows of retired tables, and rows that no version numbered.
        "INSERT INTO ORB_SYNC_ID (TABLA_ID, ID) VALUES (338, 1)",
        "INSERT INTO ORB_SYNC_ID (TABLA_ID, ID) VALUES (339, 1)",
        "INSERT INTO ORB_SYNC_ID (TABLA_ID, ID) VALUES (800, 1)",
        "INSERT INTO ORB_SYNC_ID (TABLA_ID, ID) VALUES (800, 2)",
        "UPDATE ORB_SYNC_ID SET VEXLOR_ORDEN = NULL WHERE TABLA_ID = 800",
        "INSERT INTO ORB_SYNC_TMAX (SUCURSAL_ID, TABLA_ID, MAX_CONS) SELECT 5, 800, MIN(ORB_SYNC_ID) FROM ORB_SYNC_ID"
        " WHERE TABLA_ID = 800",
        "INSERT INTO ORB_SYNC_TMAX (SUCURSAL_ID, TABLA_ID, MAX_CONS) VALUES (5, 801, 0)",
        // A branch without status.
        "INSERT INTO ORB_SYNC_SUCURSALES (SUCURSAL_ID, NOMBRE, ESTATUS) VALUES (5, 'Centro', NULL)",
        // An invoice that lost the link to its receivables charge.
        "INSERT INTO DOCTOS_VE (DOCTO_VE_ID, TIPO_DOCTO, FOLIO, FECHA, CLIENTE_ID)"
        " SELECT 600001, 'F', 'FA0600001', '2024-01-02', MIN(CLIENTE_ID) FROM CLIENTES",
        "INSERT INTO DOCTOS_CC (DOCTO_CC_ID, CONCEPTO_CC_ID, FOLIO, NATURALEZA_CONCEPTO, FECHA, CLIENTE_ID)"
        " SELECT 600002, C.CONCEPTO_CC_ID, 'FA0600001', 'C', '2024-01-02', (SELECT MIN(CLIENTE_ID) FROM CLIENTES)"
        " FROM CONCEPTOS_CC C WHERE C.ID_INTERNO = 'F'",
        // Three total rows of one document, the first of all its rows being a credit's.
        "INSERT INTO IMPORTES_DOCTOS_CC (IMPTE_DOCTO_CC_ID, DOCTO_CC_ID, TIPO_IMPTE, DOCTO_CC_ACR_ID, IMPORTE)"
        " VALUES (600010, 600002, 'R', 600002, 5)",
        "INSERT INTO IMPORTES_DOCTOS_CC (IMPTE_DOCTO_CC_ID, DOCTO_CC_ID, TIPO_IMPTE, DOCTO_CC_ACR_ID, IMPORTE)"
        " VALUES (600011, 600002, 'C', 600002, 100)",
        "INSERT INTO IMPORTES_DOCTOS_CC (IMPTE_DOCTO_CC_ID, DOCTO_CC_ID, TIPO_IMPTE, DOCTO_CC_ACR_ID, IMPORTE)"
        " VALUES (600012, 600002, 'C', 600002, 100)",
        "INSERT INTO IMPORTES_DOCTOS_CC (IMPTE_DOCTO_CC_ID, DOCTO_CC_ID, TIPO_IMPTE, DOCTO_CC_ACR_ID, IMPORTE)"
        " VALUES (600013, 600002, 'C', 600002, 100)",
    });
    esquema::insertaDatos(db);

    // Queue rows of the retired tables 338 and 339 are deleted.
    EXPECT_EQ(filas(db, "SELECT COUNT(*) FROM ORB_SYNC_ID WHERE TABLA_ID IN (338, 339)"), "0");
    EXPECT_EQ(filas(db, "SELECT COUNT(*) FROM ORB_SYNC_ID WHERE VEXLOR_ORDEN IS NULL"), "0");
    // With two rows of table 800, exactly one ordered pair exists when both got a VEXLOR_ORDEN and
    // the higher queue number got the higher order.
    EXPECT_EQ(filas(db, "SELECT COUNT(*) FROM ORB_SYNC_ID A JOIN ORB_SYNC_ID B ON B.TABLA_ID = 800"
                        " AND B.ORB_SYNC_ID > A.ORB_SYNC_ID AND B.VEXLOR_ORDEN > A.VEXLOR_ORDEN WHERE A.TABLA_ID = 800"),
              "1");
    // The branch-5 mark of table 800 pointed at the lower queue number through MAX_CONS. The
    // repaired MAX_VEXLOR must equal the lowest order of that table, and the comparison prints as
    // 1.
    EXPECT_EQ(filas(db, "SELECT T.TABLA_ID, T.MAX_VEXLOR = (SELECT MIN(VEXLOR_ORDEN) FROM ORB_SYNC_ID WHERE TABLA_ID = 800)"
                        " FROM ORB_SYNC_TMAX T WHERE T.SUCURSAL_ID = 5 AND T.TABLA_ID = 800"),
              "800,1");
    // Table 801 has no queue rows, so its mark comes out as 0.
    EXPECT_EQ(filas(db, "SELECT MAX_VEXLOR FROM ORB_SYNC_TMAX WHERE SUCURSAL_ID = 5 AND TABLA_ID = 801"), "0");
    EXPECT_EQ(filas(db, "SELECT ESTATUS FROM ORB_SYNC_SUCURSALES WHERE SUCURSAL_ID = 5"), "A");
    // The invoice and the charge share folio FA0600001, date and client. The repair must restore
    // the VE to CC link with the charge as destination and document type C.
    EXPECT_EQ(filas(db, "SELECT DOCTO_DEST_ID, TIPO_DOCTO FROM DOCTOS_ENTRE_SIS WHERE DOCTO_FTE_ID = 600001"
                        " AND CLAVE_SIS_FTE = 'VE' AND CLAVE_SIS_DEST = 'CC'"),
              "600002,C");
    // Of the three identical C total rows, only the first (600011) stays; the R row 600010 is
    // kept.
    EXPECT_EQ(filas(db, "SELECT LIST(IMPTE_DOCTO_CC_ID) FROM (SELECT IMPTE_DOCTO_CC_ID FROM IMPORTES_DOCTOS_CC"
                        " WHERE DOCTO_CC_ID = 600002 ORDER BY 1)"),
              "600010,600011");
}
