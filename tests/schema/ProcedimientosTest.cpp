// The procedures the engine and the stock thread call, and the triggers that
// act for the replication user alone.
#include <gtest/gtest.h>

#include "schema/ConexionPropia.h"
#include "support/Consultas.h"
#include "schema/Estructura.h"
#include "support/EmpresaPrueba.h"
#include "support/UsuarioPrueba.h"

using namespace vx;
using pruebas::EmpresaPrueba;
using pruebas::filas;

namespace {

// Each test gets a company at the Captura level. The constructor reads the default warehouse, the
// lowest client id and the lowest bank account id as text, to splice into SQL.
class Procedimientos : public ::testing::Test {
protected:
    Procedimientos()
        : almacen_(filas(db(), "SELECT ALMACEN_ID FROM ALMACENES WHERE ES_PREDET = 'S'")),
          cliente_(filas(db(), "SELECT MIN(CLIENTE_ID) FROM CLIENTES")),
          cuenta_(filas(db(), "SELECT MIN(CUENTA_BAN_ID) FROM CUENTAS_BANCARIAS")) {}

    // Every helper and query goes to this one company database.
    fb::Database& db() { return empresa_.db(); }

    // Each statement in a transaction of its own (selections read to the end).
    void ejecuta(const std::vector<std::string>& sentencias) {
        // Each statement runs through filas, which reads selections to the end, so procedures
        // selected for their side effects run fully.
        for (const auto& s : sentencias) filas(db(), s);
    }

    // A stocked article with a last purchase cost.
    void articulo(const std::string& id, const std::string& costo = "0") {
        // The cost is spliced as SQL text, so it must be a numeric literal.
        ejecuta({"INSERT INTO ARTICULOS (ARTICULO_ID, NOMBRE, ES_ALMACENABLE, COSTO_ULTIMA_COMPRA) VALUES (" + id +
                 ", 'Artículo " + id + "', 'S', " + costo + ")"});
    }
    void mueveExistencia(const std::string& articulo, const char* tipo, const char* unidades, const char* costo) {
        // Arguments in order: article, the fixture's warehouse, today, movement type, units, cost
        // and a final 1.
        ejecuta({"EXECUTE PROCEDURE AFECTA_SALDOS_IN " + articulo + ", " + almacen_ + ", CURRENT_DATE, '" + tipo + "', " +
                 unidades + ", " + costo + ", 1"});
    }
    // A receivables document of the concept with that internal code, paid into the bank account.
    void documentoCC(const std::string& id, const char* idInterno, const char* naturaleza) {
        // The document's concept is looked up by internal code; when no concept has that code,
        // nothing is inserted.
        ejecuta({"INSERT INTO DOCTOS_CC (DOCTO_CC_ID, CONCEPTO_CC_ID, FOLIO, NATURALEZA_CONCEPTO, FECHA, CLIENTE_ID,"
                 " CUENTA_BAN_ID) SELECT " + id + ", CONCEPTO_CC_ID, 'CC0" + id + "', '" + naturaleza +
                 "', CURRENT_DATE, " + cliente_ + ", " + cuenta_ + " FROM CONCEPTOS_CC WHERE ID_INTERNO = '" +
                 idInterno + "'"});
    }
    // Returns the first column of the first row, or empty text when no concept has that code.
    std::string conceptoCC(const char* idInterno) {
        return filas(db(), std::string("SELECT CONCEPTO_CC_ID FROM CONCEPTOS_CC WHERE ID_INTERNO = '") + idInterno + "'");
    }

    // Declared before the three ids because the constructor's initializers call db(); members are
    // built in declaration order, so moving empresa_ below them would query an unbuilt company.
    EmpresaPrueba empresa_{pruebas::NivelEmpresa::Captura};
    std::string almacen_, cliente_, cuenta_;
};

}  // namespace

TEST_F(Procedimientos, ExistenciasSoloEncolanLoQueCambio) {
    // Branch 1 is active, of type 'P', and uses the default warehouse, which makes it the one the
    // stock calculation picks.
    ejecuta({"INSERT INTO ORB_SYNC_SUCURSALES (SUCURSAL_ID, NOMBRE, ESTATUS, TIPO, ALMACEN_ID) VALUES (1, 'Matriz', 'A',"
             " 'P', " + almacen_ + ")"});
    articulo("500001");
    articulo("500002");
    // Entry of 10 units at a cost of 150.
    mueveExistencia("500001", "E", "10", "150");
    const std::string calcula = "SELECT CANTIDAD, ALM_ID FROM ORB_CALC_EXISTENCIAS";
    const std::string cola = "SELECT ID, ID2 FROM ORB_SYNC_ID WHERE TABLA_ID = 1004 ORDER BY ORB_SYNC_ID";

    // The first calculation counts both articles, because neither had a saved stock yet.
    EXPECT_EQ(filas(db(), calcula), "2," + almacen_);
    // The article with no movements is saved with zero stock and zero cost.
    EXPECT_EQ(filas(db(), "SELECT ARTICULO_ID, SUCURSAL_ID, EXISTENCIA, COSTO FROM ORB_EXISTENCIAS ORDER BY 1"),
              "500001,1,10,150;500002,1,0,0");
    EXPECT_EQ(filas(db(), cola), "500001,1;500002,1");
    // Clears the queue outside the test's transactions so the next calculation starts empty.
    db().ejecutaDirecto("DELETE FROM ORB_SYNC_ID");
    // Nothing changed, so the count is 0 and nothing is queued.
    EXPECT_EQ(filas(db(), calcula), "0," + almacen_);
    EXPECT_EQ(filas(db(), cola), "");

    // An exit of 3 units costing 45 changes only 500001, so only it is counted and queued.
    mueveExistencia("500001", "S", "3", "45");
    EXPECT_EQ(filas(db(), calcula), "1," + almacen_);
    EXPECT_EQ(filas(db(), cola), "500001,1");
    // 10 − 3 leaves 7 units; 15 matches the remaining 105 of cost spread over those 7.
    EXPECT_EQ(filas(db(), "SELECT EXISTENCIA, COSTO FROM ORB_COSTO_ART_ALM(500001, " + almacen_ + ")"),
              "7,15");
    // With no stock the unit cost comes back as 0.
    EXPECT_EQ(filas(db(), "SELECT EXISTENCIA, COSTO FROM ORB_COSTO_ART_ALM(500002, " + almacen_ + ")"),
              "0,0");

    // Without principal or local branches, the branch the settings name, while it is active.
    ejecuta({"UPDATE ORB_SYNC_SUCURSALES SET TIPO = 'N'",
             "INSERT INTO ORB_REGISTRO (NOMBRE, TIPO, PADRE_ID, VALOR) VALUES ('Sucursal', 'V', 0, '1')"});
    // Without a 'P' branch, the one the Sucursal setting names is chosen; nothing has changed, so
    // the count is 0.
    EXPECT_EQ(filas(db(), calcula), "0," + almacen_);
    ejecuta({"UPDATE ORB_SYNC_SUCURSALES SET ESTATUS = 'I'"});
    // Once that branch is inactive the procedure returns no row at all.
    EXPECT_EQ(filas(db(), calcula), "");
    ejecuta({"UPDATE ORB_SYNC_SUCURSALES SET ESTATUS = 'A'", "UPDATE ORB_REGISTRO SET VALOR = 'uno'"});
    // A setting that is not a branch id likewise yields no row.
    EXPECT_EQ(filas(db(), calcula), "");
}

// An ERP version whose accumulated costs carry more decimals than the totals
// keep: an unchanged stock is still not queued again.
TEST_F(Procedimientos, ExistenciasComparanElCostoALaEscalaGuardada) {
    // Replaces the accumulation procedure with fixed results: costs at six decimals, 3 units in
    // and 1 out.
    ejecuta({"INSERT INTO ORB_SYNC_SUCURSALES (SUCURSAL_ID, NOMBRE, ESTATUS, TIPO, ALMACEN_ID) VALUES (1, 'Matriz', 'A',"
             " 'P', " + almacen_ + ")",
             "CREATE OR ALTER PROCEDURE CALC_ACUMS_ARTALM (V_ARTICULO_ID INTEGER, V_ALMACEN_ID INTEGER,"
             " V_FECHA_INI DATE, V_FECHA_FIN DATE) RETURNS (ENTRADAS_UNIDADES NUMERIC(18,5),"
             " SALIDAS_UNIDADES NUMERIC(18,5), ENTRADAS_COSTO NUMERIC(18,6), SALIDAS_COSTO NUMERIC(18,6))"
             " AS BEGIN ENTRADAS_UNIDADES = 3; SALIDAS_UNIDADES = 1; ENTRADAS_COSTO = 10.123456;"
             " SALIDAS_COSTO = 2.5; SUSPEND; END"});
    articulo("500011");
    // The new article is counted once on the first calculation.
    EXPECT_EQ(filas(db(), "SELECT CANTIDAD FROM ORB_CALC_EXISTENCIAS"), "1");
    // 10.123456 − 2.5 = 7.623456, stored at two decimals as 7.62.
    EXPECT_EQ(filas(db(), "SELECT COSTO FROM ORB_EXISTENCIAS WHERE ARTICULO_ID = 500011"), "7.62");
    // On the next call 7.623456 is compared at the stored scale, matches 7.62, and is not queued
    // again.
    EXPECT_EQ(filas(db(), "SELECT CANTIDAD FROM ORB_CALC_EXISTENCIAS"), "0");
}

TEST_F(Procedimientos, AplicaDocumentoDeInventarioSinCostearSalidas) {
    // Last purchase cost 12, which the zero-cost entry below takes.
    articulo("500021", "12");
    articulo("500022");
    // One entry of 5 units of 500021 at cost 0, broken down into lot L-1, and one exit of 2 units
    // of 500022 carrying 30; then the document is applied.
    ejecuta({"INSERT INTO ARTICULOS_DISCRETOS (ART_DISCRETO_ID, ARTICULO_ID, CLAVE) VALUES (500023, 500021, 'L-1')",
             "INSERT INTO DOCTOS_IN (DOCTO_IN_ID, ALMACEN_ID, CONCEPTO_IN_ID, FOLIO, NATURALEZA_CONCEPTO, FECHA, APLICADO)"
             " SELECT 500024, " + almacen_ + ", MIN(CONCEPTO_IN_ID), 'EA0500024', 'E', CURRENT_DATE, 'N'"
             " FROM CONCEPTOS_IN WHERE NOMBRE = 'Entrada por ajuste'",
             "INSERT INTO DOCTOS_IN_DET (DOCTO_IN_DET_ID, DOCTO_IN_ID, ALMACEN_ID, CONCEPTO_IN_ID, ARTICULO_ID,"
             " TIPO_MOVTO, UNIDADES, COSTO_TOTAL) SELECT 500025, 500024, " + almacen_ +
                 ", CONCEPTO_IN_ID, 500021, 'E', 5, 0 FROM DOCTOS_IN WHERE DOCTO_IN_ID = 500024",
             "INSERT INTO DOCTOS_IN_DET (DOCTO_IN_DET_ID, DOCTO_IN_ID, ALMACEN_ID, CONCEPTO_IN_ID, ARTICULO_ID,"
             " TIPO_MOVTO, UNIDADES, COSTO_TOTAL) SELECT 500026, 500024, " + almacen_ +
                 ", CONCEPTO_IN_ID, 500022, 'S', 2, 30 FROM DOCTOS_IN WHERE DOCTO_IN_ID = 500024",
             "INSERT INTO DESGLOSE_EN_DISCRETOS (DESGLOSE_DISCRETO_ID, DOCTO_IN_DET_ID, ART_DISCRETO_ID, UNIDADES)"
             " VALUES (500027, 500025, 500023, 5)",
             "EXECUTE PROCEDURE VX_APLICA_DOCTO_IN 500024, CURRENT_DATE"});
    const std::string acumulado = "SELECT ENTRADAS_UNIDADES, SALIDAS_UNIDADES, ENTRADAS_COSTO, SALIDAS_COSTO"
                                  " FROM CALC_ACUMS_ARTALM(%, " + almacen_ + ", CURRENT_DATE, CURRENT_DATE)";
    // Substitutes the article id for the % placeholder in the query.
    auto de = [&](const char* articulo) {
        std::string sql = acumulado;
        return filas(db(), sql.replace(sql.find('%'), 1, articulo));
    };
    // Entry cost 60 is 5 units at the last purchase cost of 12, since the line had cost 0.
    EXPECT_EQ(de("500021"), "5,0,60,0");
    // The exit keeps the 30 it was given, with no recosting.
    EXPECT_EQ(de("500022"), "0,2,0,30");
    EXPECT_EQ(filas(db(), "SELECT EXISTENCIA FROM EXIS_DISCRETOS WHERE ART_DISCRETO_ID = 500023"), "5");
}

TEST_F(Procedimientos, AplicaYDesaplicaDocumentosDePuntoDeVenta) {
    articulo("500031", "7");
    // Sale 500032 is unapplied with its form emitted and linked to applied document 500035, which
    // is unapplied first; then the sale and the 'R' document 500034 go through
    // ORB_APLICA_DOCTO_PV.
    ejecuta({"INSERT INTO DOCTOS_PV (DOCTO_PV_ID, TIPO_DOCTO, FOLIO, FECHA, ALMACEN_ID, CLIENTE_ID, APLICADO,"
             " FORMA_EMITIDA) VALUES (500032, 'V', 'A00500032', CURRENT_DATE, " + almacen_ + ", " + cliente_ +
                 ", 'N', 'S')",
             "INSERT INTO DOCTOS_PV_DET (DOCTO_PV_DET_ID, DOCTO_PV_ID, ARTICULO_ID, UNIDADES) VALUES (500033, 500032,"
             " 500031, 2)",
             "INSERT INTO DOCTOS_PV (DOCTO_PV_ID, TIPO_DOCTO, FOLIO, FECHA, APLICADO) VALUES (500034, 'R', 'R00500034',"
             " CURRENT_DATE, 'N')",
             "INSERT INTO DOCTOS_PV (DOCTO_PV_ID, TIPO_DOCTO, FOLIO, FECHA, APLICADO) VALUES (500035, 'F', 'F00500035',"
             " CURRENT_DATE, 'S')",
             "INSERT INTO DOCTOS_PV_LIGAS (DOCTO_PV_LIGA_ID, DOCTO_PV_FTE_ID, DOCTO_PV_DEST_ID) VALUES (500036, 500032,"
             " 500035)",
             "EXECUTE PROCEDURE DESAPLICA_FAC_PV 500035, 'N'",
             "EXECUTE PROCEDURE ORB_APLICA_DOCTO_PV 500032, 'N', 'S', 0, 'P', 'V'",
             "EXECUTE PROCEDURE ORB_APLICA_DOCTO_PV 500034, 'N', 'S', 0, 'P', 'R'"});
    // The sale ends applied; the 'R' document stays unapplied; both show FORMA_EMITIDA 'N'.
    EXPECT_EQ(filas(db(), "SELECT DOCTO_PV_ID, APLICADO, FORMA_EMITIDA FROM DOCTOS_PV WHERE DOCTO_PV_ID IN (500032, 500034)"
                          " ORDER BY 1"),
              "500032,S,N;500034,N,N");
    // Applying the sale produced an inventory exit in the sale's warehouse, linked PV to IN.
    EXPECT_EQ(filas(db(), "SELECT D.NATURALEZA_CONCEPTO, D.ALMACEN_ID FROM DOCTOS_ENTRE_SIS S"
                          " JOIN DOCTOS_IN D ON D.DOCTO_IN_ID = S.DOCTO_DEST_ID"
                          " WHERE S.DOCTO_FTE_ID = 500032 AND S.CLAVE_SIS_FTE = 'PV' AND S.CLAVE_SIS_DEST = 'IN'"),
              "S," + almacen_);
}

TEST_F(Procedimientos, CuandoSePuedeEliminarUnDocumentoDeCxC) {
    documentoCC("500041", "P", "R");
    // The result code and message report what stops the collection from being deleted.
    const std::string cobro = "SELECT RESULT, MENSAJE FROM ORB_EXCEPTION_CXC(500041, " + conceptoCC("P") + ", 'R')";
    // With no bank movement yet, -1 and an empty message.
    EXPECT_EQ(filas(db(), cobro), "-1,");
    // Generating the bank movement gives the collection something that can block deletion.
    ejecuta({"SELECT DOCTO_BA_ID FROM GENERA_DOCTO_BA_CC(500041, 'N', NULL, 'S')"});
    // Each added obstacle changes the answer: 4 for the bank movement's policy, then 3 once
    // reconciled, then 1 once in a deposit, even though the movement stays reconciled.
    EXPECT_EQ(filas(db(), cobro), "4,<> No se permite eliminar un cobro cuyo movimiento bancario tiene póliza.");
    ejecuta({"UPDATE DOCTOS_BA SET CONCILIADO = 'S'"});
    EXPECT_EQ(filas(db(), cobro), "3,<> No se permite eliminar un cobro cuyo movimiento bancario ya está conciliado.");
    ejecuta({"INSERT INTO DEPOSITOS_CC (DEPOSITO_CC_ID, CUENTA_BAN_ID, FECHA, FECHA_HORA_CREACION) VALUES (500042, " +
                 cuenta_ + ", CURRENT_DATE, CURRENT_TIMESTAMP)",
             "INSERT INTO DEPOSITOS_CC_DET (DEPOSITO_CC_DET_ID, DEPOSITO_CC_ID, DOCTO_CC_ID) VALUES (-1, 500042, 500041)"});
    EXPECT_EQ(filas(db(), cobro), "1,<> No se permite eliminar un cobro incluido en un depósito");

    documentoCC("500043", "A", "R");
    ejecuta({"INSERT INTO ANTICIPOS_CC (ANTICIPO_CC_ID, CLIENTE_ID, FECHA, FOLIO) VALUES (500044, " + cliente_ +
                 ", CURRENT_DATE, 'AN0500044')",
             "INSERT INTO USOS_ANTICIPOS_CC (USO_ANTICIPO_CC_ID, ANTICIPO_CC_ID, DOCTO_CC_ID, TIPO_USO, IMPORTE)"
             " VALUES (500045, 500044, 500043, 'A', 100)"});
    // An advance used only by this document returns -1; a further use 'U' of the same advance
    // turns it into 2.
    const std::string anticipo = "SELECT RESULT FROM ORB_EXCEPTION_CXC(500043, " + conceptoCC("A") + ", 'R')";
    EXPECT_EQ(filas(db(), anticipo), "-1");
    ejecuta({"INSERT INTO USOS_ANTICIPOS_CC (USO_ANTICIPO_CC_ID, ANTICIPO_CC_ID, TIPO_USO, IMPORTE)"
             " VALUES (500046, 500044, 'U', 10)"});
    EXPECT_EQ(filas(db(), anticipo), "2");
}

TEST_F(Procedimientos, EliminaLoQueCuelgaDeUnDocumentoDeCxC) {
    // Charge 500051 and credit 500052, whose concepts are found by lower-case internal codes.
    documentoCC("500051", "f", "C");
    documentoCC("500052", "d", "R");
    // The charge gets its own amount of 100, a 10 credit from 500052 applied to it, extra data, an
    // incoming PV link and a bank movement.
    ejecuta({"INSERT INTO IMPORTES_DOCTOS_CC (IMPTE_DOCTO_CC_ID, DOCTO_CC_ID, TIPO_IMPTE, DOCTO_CC_ACR_ID, IMPORTE,"
             " IMPUESTO) VALUES (500053, 500051, 'C', 500051, 100, 0)",
             "INSERT INTO IMPORTES_DOCTOS_CC (IMPTE_DOCTO_CC_ID, DOCTO_CC_ID, TIPO_IMPTE, DOCTO_CC_ACR_ID, IMPORTE,"
             " IMPUESTO) VALUES (500054, 500052, 'R', 500051, 10, 0)",
             "INSERT INTO DATOS_ADICIONALES (DATOS_ADICIONALES_ID, NOM_TABLA, ELEM_ID) VALUES (500055, 'DOCTOS_CC', 500051)",
             "INSERT INTO DOCTOS_ENTRE_SIS (DOCTO_FTE_ID, CLAVE_SIS_FTE, DOCTO_DEST_ID, CLAVE_SIS_DEST) VALUES (1, 'PV',"
             " 500051, 'CC')",
             "SELECT DOCTO_BA_ID FROM GENERA_DOCTO_BA_CC(500051, 'N', NULL, 'S')"});
    // Counts, in order: all DOCTOS_CO rows, the two documents, the charge's extra data and its
    // links.
    const std::string queda =
        "SELECT (SELECT COUNT(*) FROM DOCTOS_CO), (SELECT COUNT(*) FROM DOCTOS_CC WHERE DOCTO_CC_ID IN (500051, 500052)),"
        " (SELECT COUNT(*) FROM DATOS_ADICIONALES WHERE ELEM_ID = 500051),"
        " (SELECT COUNT(*) FROM DOCTOS_ENTRE_SIS WHERE DOCTO_DEST_ID = 500051) FROM RDB$DATABASE";
    EXPECT_EQ(filas(db(), queda), "1,2,1,1");
    // With 'S' the procedure returns -1 and deletes nothing.
    EXPECT_EQ(filas(db(), "SELECT ELIMINADOS FROM VX_ELIMINA_CC(500051, 'S')"), "-1");
    EXPECT_EQ(filas(db(), queda), "1,2,1,1");
    // With 'N' it returns 1 and removes the DOCTOS_CO row, the charge, its extra data and its
    // link, while credit 500052 stays.
    EXPECT_EQ(filas(db(), "SELECT ELIMINADOS FROM VX_ELIMINA_CC(500051, 'N')"), "1");
    EXPECT_EQ(filas(db(), queda), "0,1,0,0");
}

TEST_F(Procedimientos, RegeneraElMovimientoBancarioDeUnCobro) {
    documentoCC("500061", "P", "R");
    // ID_BA > 0 comes back as 1 and the null ID_CO as empty text.
    const std::string integra = "SELECT ID_BA > 0, ID_CO FROM ORB_INTEGRACION_BA_CC(500061, NULL, 'N')";
    EXPECT_EQ(filas(db(), integra), "1,");
    // A second call gives the same result without adding a movement: still one applied bank
    // document, linked once.
    EXPECT_EQ(filas(db(), integra), "1,");
    EXPECT_EQ(filas(db(), "SELECT COUNT(*), MIN(B.APLICADO) FROM DOCTOS_ENTRE_SIS S"
                          " JOIN DOCTOS_BA B ON B.DOCTO_BA_ID = S.DOCTO_DEST_ID WHERE S.DOCTO_FTE_ID = 500061"),
              "1,S");
    EXPECT_EQ(filas(db(), "SELECT COUNT(*) FROM DOCTOS_BA"), "1");
}

// The stand-in ERP's split of a payment already returns a scaled percentage
// and stays; an older one is replaced, and the replacement never returns a
// negative base or tax.
TEST_F(Procedimientos, ImpuestosDelPagoSoloSeReemplazanEnVersionesAnteriores) {
    // False means nothing was replaced; true only after an older signature is put in place.
    EXPECT_FALSE(esquema::creaImptoPagoCargo(db()));
    // Made on an attachment that goes away: one that keeps the procedure
    // loaded would hold it against the replacement.
    esquema::ConexionPropia(db()).db().ejecutaDirecto("CREATE OR ALTER PROCEDURE IMPTOCC_IMPTO_PAGO_CARGO (V_PAGO_ID INTEGER, V_CARGO_ID INTEGER,"
             " V_FECHA_CORTE DATE, V_IMPORTE_PAGO NUMERIC(15,2), V_CONVERTIR_A_MONEDA_LOCAL CHAR(1),"
             " V_ID_INTERNO CHAR(1), V_TIPO_TOT_CARGO CHAR(1) = 'N', V_IGNORAR_CREDITO_ID INTEGER = -1)"
             " RETURNS (IMPUESTO_ID INTEGER, IMPORTE_BASE NUMERIC(15,2), PCTJE_IMPTO DOUBLE PRECISION,"
             " IMPORTE_IMPTO NUMERIC(15,2), TIPO_CALC CHAR(1)) AS BEGIN END");
    EXPECT_TRUE(esquema::creaImptoPagoCargo(db()));
    // Running it again right after the replacement changes nothing.
    EXPECT_FALSE(esquema::creaImptoPagoCargo(db()));

    // A charge of 100 plus 16 of tax, split into tax lines of 150 and −50 at 16%.
    documentoCC("500071", "f", "C");
    ejecuta({"INSERT INTO IMPORTES_DOCTOS_CC (IMPTE_DOCTO_CC_ID, DOCTO_CC_ID, TIPO_IMPTE, DOCTO_CC_ACR_ID, IMPORTE,"
             " IMPUESTO) VALUES (500072, 500071, 'C', 500071, 100, 16)",
             "INSERT INTO IMPORTES_DOCTOS_CC_IMPTOS (IMPTE_DOCTO_CC_IMPTO_ID, IMPTE_DOCTO_CC_ID, IMPUESTO_ID, IMPORTE,"
             " PCTJE_IMPUESTO) SELECT 500073, 500072, MIN(IMPUESTO_ID), 150, 16 FROM IMPUESTOS",
             "INSERT INTO IMPORTES_DOCTOS_CC_IMPTOS (IMPTE_DOCTO_CC_IMPTO_ID, IMPTE_DOCTO_CC_ID, IMPUESTO_ID, IMPORTE,"
             " PCTJE_IMPUESTO) SELECT 500074, 500072, MAX(IMPUESTO_ID), -50, 16 FROM IMPUESTOS"});
    // Ordered by base, the payment of 58 yields 58 with no tax and 75 with tax 12 (75 × 16%);
    // neither base nor tax is negative.
    EXPECT_EQ(filas(db(), "SELECT IMPORTE_BASE, PCTJE_IMPTO, IMPORTE_IMPTO FROM"
                          " IMPTOCC_IMPTO_PAGO_CARGO(NULL, 500071, CURRENT_DATE, 58, 'N', 'P') ORDER BY IMPORTE_BASE"),
              "58,16,0;75,16,12");
}

// What the ERP's own rules would do wrong while the replication applies
// received data, and what they still do for the ERP's users.
TEST_F(Procedimientos, DisparadoresDelUsuarioDeReplicacion) {
    // One connection as an ERP user holding the ERP role and one as the replication user, so each
    // statement below can be tried under both.
    pruebas::UsuarioPrueba usuarioErp(db());
    usuarioErp.otorgaRolErp();
    pruebas::UsuarioReplicaPrueba replica(db());
    auto erp = usuarioErp.conecta(empresa_.ruta());
    auto sincronizacion = replica.conecta(empresa_.ruta());
    articulo("500081");
    documentoCC("500082", "P", "R");
    // CFDI row stamped 'REMOTO', two deposits, and collection 500082 already placed in deposit
    // 500084.
    ejecuta({"INSERT INTO REPOSITORIO_CFDI (CFDI_ID, UUID, USUARIO_ULT_MODIF) VALUES (500083, 'U-1', 'REMOTO')",
             "INSERT INTO DEPOSITOS_CC (DEPOSITO_CC_ID, CUENTA_BAN_ID, FECHA, FECHA_HORA_CREACION) VALUES (500084, " +
                 cuenta_ + ", CURRENT_DATE, CURRENT_TIMESTAMP)",
             "INSERT INTO DEPOSITOS_CC (DEPOSITO_CC_ID, CUENTA_BAN_ID, FECHA, FECHA_HORA_CREACION) VALUES (500085, " +
                 cuenta_ + ", CURRENT_DATE, CURRENT_TIMESTAMP + 1)",
             "INSERT INTO DEPOSITOS_CC_DET (DEPOSITO_CC_DET_ID, DEPOSITO_CC_ID, DOCTO_CC_ID) VALUES (-1, 500084, 500082)"});

    const std::string segundoDeposito =
        "INSERT INTO DEPOSITOS_CC_DET (DEPOSITO_CC_DET_ID, DEPOSITO_CC_ID, DOCTO_CC_ID) VALUES (-1, 500085, 500082)";
    // The ERP user is refused a second deposit for the same collection; the replication user is
    // not, and afterwards only 500085 holds it.
    EXPECT_NE(pruebas::error(*erp, segundoDeposito).find("El cobro ya existe en otro depósito"), std::string::npos);
    EXPECT_EQ(pruebas::error(*sincronizacion, segundoDeposito), "");
    EXPECT_EQ(filas(db(), "SELECT DEPOSITO_CC_ID FROM DEPOSITOS_CC_DET WHERE DOCTO_CC_ID = 500082"), "500085");

    const std::string compromiso = "UPDATE OR INSERT INTO COMPROM_ARTICULOS (ARTICULO_ID, ALMACEN_ID, UNIDADES_COMPROM)"
                                   " VALUES (500081, " + almacen_ + ", -3)";
    const std::string comprometido = "SELECT UNIDADES_COMPROM FROM COMPROM_ARTICULOS WHERE ARTICULO_ID = 500081";
    // The ERP user's upsert stores −3; the replication user's same statement leaves 0.
    EXPECT_EQ(pruebas::error(*erp, compromiso), "");
    EXPECT_EQ(filas(db(), comprometido), "-3");
    EXPECT_EQ(pruebas::error(*sincronizacion, compromiso), "");
    EXPECT_EQ(filas(db(), comprometido), "0");

    const std::string sello = "SELECT USUARIO_ULT_MODIF FROM REPOSITORIO_CFDI WHERE CFDI_ID = 500083";
    // The replication user's update keeps the remote stamp; the ERP user's update replaces it with
    // that user's name.
    EXPECT_EQ(pruebas::error(*sincronizacion, "UPDATE REPOSITORIO_CFDI SET UUID = 'U-2' WHERE CFDI_ID = 500083"), "");
    EXPECT_EQ(filas(db(), sello), "REMOTO");
    EXPECT_EQ(pruebas::error(*erp, "UPDATE REPOSITORIO_CFDI SET UUID = 'U-3' WHERE CFDI_ID = 500083"), "");
    EXPECT_EQ(filas(db(), sello), usuarioErp.nombre());
}
