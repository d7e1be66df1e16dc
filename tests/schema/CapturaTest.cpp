// What the capture triggers queue for statements of an ERP user and of the
// replication user, and how the commit trigger numbers the queue.
#include <gtest/gtest.h>

#include "support/Consultas.h"
#include "support/EmpresaPrueba.h"
#include "support/UsuarioPrueba.h"

using namespace vx;
using pruebas::EmpresaPrueba;
using pruebas::filas;
using pruebas::NivelEmpresa;

namespace {

// The queue as the tests compare it: TABLA_ID, ID, ID2, D_NOMBRE1, D_NOMBRE2,
// D_ID1, D_ID2, D_TIPO, ORB_ORIGEN (null as empty), in queue order.
constexpr const char* kCola =
    "SELECT TABLA_ID, ID, ID2, D_NOMBRE1, D_NOMBRE2, D_ID1, D_ID2, D_TIPO, ORB_ORIGEN FROM ORB_SYNC_ID ORDER BY ORB_SYNC_ID";

// Runs each statement in one write transaction and commits, so the setup rows and their triggers'
// effects persist for later reads.
void ejecuta(fb::Database& db, const std::vector<std::string>& sentencias) {
    fb::Transaction t(db, pruebas::kEscritura);
    for (const auto& s : sentencias) filas(t, s);
    t.commit();
}

// What `accion` queues on `db`, read in its own transaction, which is then
// rolled back: every case starts from the same committed state.
std::string colaTras(fb::Database& db, const std::vector<std::string>& accion) {
    fb::Transaction t(db, pruebas::kEscritura);
    for (const auto& s : accion) filas(t, s);
    // The queue is read inside the same transaction, before the rollback, because the rows the
    // action queued exist only there.
    std::string cola = filas(t, kCola);
    t.rollback();
    return cola;
}

// comoUsuarioErp and comoUsuarioReplica hold the expected kCola text for the same accion run by
// each user, fields joined by commas and rows by semicolons; an empty string means nothing may be
// queued.
struct Caso {
    const char* nombre;
    std::vector<std::string> preparacion;  // as the administrator; its queue rows are dropped
    std::vector<std::string> accion;
    std::string comoUsuarioErp;
    std::string comoUsuarioReplica;
};

// 150 characters; the expected queue keeps only the first 100, matching the SUBSTRING(... FOR 100)
// the capture triggers apply to names.
const std::string kNombreLargo(150, 'x');

// Each case keeps to ids of its own, so all of them share one database.
const std::vector<Caso> kCasos = {
    {"alta de un cliente", {}, {"INSERT INTO CLIENTES (CLIENTE_ID, NOMBRE) VALUES (910001, 'Ana')"},
     "11,910001,,,,,,U,", ""},
    {"cambio de nombre: viaja el nombre anterior",
     {"INSERT INTO CLIENTES (CLIENTE_ID, NOMBRE) VALUES (920001, 'Beto')"},
     {"UPDATE CLIENTES SET NOMBRE = 'Roberto' WHERE CLIENTE_ID = 920001"}, "11,920001,,Beto,,,,U,", ""},
    {"baja de un cliente", {"INSERT INTO CLIENTES (CLIENTE_ID, NOMBRE) VALUES (930001, 'Carla')"},
     {"DELETE FROM CLIENTES WHERE CLIENTE_ID = 930001"}, "11,930001,,Carla,,,,D,", ""},
    {"tabla de dos llaves",
     {"INSERT INTO TIPOS_IMPUESTOS (TIPO_IMPTO_ID, NOMBRE) VALUES (940001, 'Local')",
      "INSERT INTO TIPOS_IMPUESTOS (TIPO_IMPTO_ID, NOMBRE) VALUES (940002, 'Federal')"},
     {"INSERT INTO IMPUESTOS_GRAVADOS (TIPO_IMPTO_ID, TIPO_IMPTO_GRAVADO_ID) VALUES (940001, 940002)",
      "DELETE FROM IMPUESTOS_GRAVADOS WHERE TIPO_IMPTO_ID = 940001"},
     "191,940001,940002,,,,,U,;191,940001,940002,,,940001,940002,D,", ""},
    {"nivel de artículo movido a otro almacén",
     {"INSERT INTO ARTICULOS (ARTICULO_ID, NOMBRE) VALUES (950001, 'Clavo')",
      "INSERT INTO ALMACENES (ALMACEN_ID, NOMBRE) VALUES (950002, 'Norte')",
      "INSERT INTO ALMACENES (ALMACEN_ID, NOMBRE) VALUES (950003, 'Sur')",
      "INSERT INTO NIVELES_ARTICULOS (NIVEL_ART_ID, ARTICULO_ID, ALMACEN_ID) VALUES (950004, 950001, 950002)"},
     {"UPDATE NIVELES_ARTICULOS SET ALMACEN_ID = 950003 WHERE NIVEL_ART_ID = 950004",
      "UPDATE NIVELES_ARTICULOS SET PUNTO_REORDEN = 5 WHERE NIVEL_ART_ID = 950004"},
     "244,950004,,,,950001,950002,D,;244,950004,,,,,,U,;244,950004,,,,950001,950003,U,", ""},
    {"cambio de estado de una factura de tickets",
     {"INSERT INTO DOCTOS_PV (DOCTO_PV_ID, TIPO_DOCTO, FOLIO, FECHA, APLICADO) VALUES (960001, 'F', 'F00960001', '2024-01-02', 'S')",
      "INSERT INTO DOCTOS_PV (DOCTO_PV_ID, TIPO_DOCTO, FOLIO, FECHA, APLICADO) VALUES (960002, 'V', 'A00960002', '2024-01-02', 'S')",
      "INSERT INTO DOCTOS_PV (DOCTO_PV_ID, TIPO_DOCTO, FOLIO, FECHA, APLICADO) VALUES (960003, 'O', 'O00960003', '2024-01-02', 'S')",
      "INSERT INTO DOCTOS_PV_LIGAS (DOCTO_PV_LIGA_ID, DOCTO_PV_FTE_ID, DOCTO_PV_DEST_ID) VALUES (960004, 960002, 960001)",
      "INSERT INTO DOCTOS_PV_LIGAS (DOCTO_PV_LIGA_ID, DOCTO_PV_FTE_ID, DOCTO_PV_DEST_ID) VALUES (960005, 960003, 960001)"},
     {"UPDATE DOCTOS_PV SET ESTATUS = 'C' WHERE DOCTO_PV_ID = 960001"},
     "1005,960001,,F,F00960001,,,E,;1005,960002,,,,,,X,", ""},
    {"traspaso con otro destino: el destino anterior primero",
     {"INSERT INTO ORB_TRASPASOS (ORB_TRASP_ID, ORIGEN, DESTINO, FOLIO) VALUES (970001, 1, 2, 'T970001')"},
     {"UPDATE ORB_TRASPASOS SET DESTINO = 3 WHERE ORB_TRASP_ID = 970001"},
     "1001,970001,2,T970001,,,,D,;1001,970001,,T970001,,,,U,", "1001,970001,2,T970001,,,,D,"},
    {"cuentas por cobrar: un folio con minúsculas nunca viaja",
     {"INSERT INTO CONCEPTOS_CC (CONCEPTO_CC_ID, NOMBRE, NATURALEZA) VALUES (980001, 'Cargo interno', 'C')",
      "INSERT INTO DOCTOS_CC (DOCTO_CC_ID, CONCEPTO_CC_ID, FOLIO, NATURALEZA_CONCEPTO, FECHA, CLIENTE_ID, APLICADO)"
      " SELECT 980002, 980001, 'cg0980002', 'C', '2024-01-02', MIN(CLIENTE_ID), 'N' FROM CLIENTES",
      "INSERT INTO DOCTOS_CC (DOCTO_CC_ID, CONCEPTO_CC_ID, FOLIO, NATURALEZA_CONCEPTO, FECHA, CLIENTE_ID, APLICADO)"
      " SELECT 980003, 980001, 'CG0980003', 'C', '2024-01-02', MIN(CLIENTE_ID), 'N' FROM CLIENTES"},
     {"UPDATE DOCTOS_CC SET APLICADO = 'S' WHERE DOCTO_CC_ID IN (980002, 980003)"}, "1015,980003,,CG0980003,,980001,,U,",
     ""},
    {"un nombre más largo que la cola viaja cortado",
     {"INSERT INTO ARTICULOS (ARTICULO_ID, NOMBRE) VALUES (990001, '" + kNombreLargo + "')"},
     {"UPDATE ARTICULOS SET NOMBRE = 'Corto' WHERE ARTICULO_ID = 990001"},
     "1,990001,," + kNombreLargo.substr(0, 100) + ",,,,U,", ""},
    {"datos adicionales: también los de la replicación",
     {"INSERT INTO ARTICULOS (ARTICULO_ID, NOMBRE) VALUES (900101, 'Tornillo')"},
     {"INSERT INTO DATOS_ADICIONALES (DATOS_ADICIONALES_ID, NOM_TABLA, ELEM_ID, TIPO_REG) VALUES (900102, 'ARTICULOS', 900101, '1')",
      "UPDATE DATOS_ADICIONALES SET CLAVE = 'X' WHERE DATOS_ADICIONALES_ID = 900102"},
     "63,900102,,,,,,U,;63,900102,,ARTICULOS,Tornillo,1,,U,", "63,900102,,,,,,U,;63,900102,,ARTICULOS,Tornillo,1,,U,"},
    {"motivo de cancelación de un documento de una familia que se envía",
     {"UPDATE ORB_SYNC_TABLAS SET ENVIA = 'S' WHERE ID = 1005"},
     {"INSERT INTO MOTIVOS_CANCELACION (MOTIVO_CANCELACION_ID, NOM_TABLA, DOCTO_ID) VALUES (900601, 'DOCTOS_PV', 900602)",
      "INSERT INTO MOTIVOS_CANCELACION (MOTIVO_CANCELACION_ID, NOM_TABLA, DOCTO_ID) VALUES (900603, 'DOCTOS_VE', 900604)"},
     "1005,900602,,,,,,U,", ""},
    {"folios fiscales: gastar un folio no viaja",
     {"INSERT INTO FOLIOS_FISCALES (FOLIOS_FISCALES_ID, SERIE, FOLIO_INI, FOLIO_FIN) VALUES (900701, 'A', 1, 100)"},
     {"UPDATE FOLIOS_FISCALES SET ULTIMO_UTILIZADO = 5 WHERE FOLIOS_FISCALES_ID = 900701",
      "UPDATE FOLIOS_FISCALES SET ESTATUS = 'B' WHERE FOLIOS_FISCALES_ID = 900701"},
     "154,900701,,,,,,U,", ""},
    {"compras: también las de la replicación",
     {"INSERT INTO PROVEEDORES (PROVEEDOR_ID, NOMBRE) VALUES (900201, 'Aceros')",
      "INSERT INTO DOCTOS_CM (DOCTO_CM_ID, TIPO_DOCTO, FOLIO, FECHA, PROVEEDOR_ID, APLICADO)"
      " VALUES (900202, 'C', 'C00900202', '2024-01-02', 900201, 'N')"},
     {"UPDATE DOCTOS_CM SET APLICADO = 'S' WHERE DOCTO_CM_ID = 900202"}, "1009,900202,,C,C00900202,,,U,",
     "1009,900202,,C,C00900202,,,U,"},
};

// A test company at the Captura level plus an ERP test user granted the ERP role. db() is the
// administrator's connection; comoUsuarioErp opens a separate connection as that user, so the
// triggers run for someone other than the administrator.
class Captura : public ::testing::Test {
protected:
    // empresa_ is declared before usuarioErp_, so it is built first and its db() is ready when the
    // user is created here.
    Captura() : usuarioErp_(empresa_.db()) { usuarioErp_.otorgaRolErp(); }

    fb::Database& db() { return empresa_.db(); }
    std::unique_ptr<fb::Database> comoUsuarioErp() { return usuarioErp_.conecta(empresa_.ruta()); }

    // The setup runs as administrator and then the whole queue is emptied, so setup rows never
    // appear in a case's expected queue.
    void prepara(const std::vector<std::string>& sentencias) {
        ejecuta(db(), sentencias);
        db().ejecutaDirecto("DELETE FROM ORB_SYNC_ID");
    }

    EmpresaPrueba empresa_{NivelEmpresa::Captura};
    pruebas::UsuarioPrueba usuarioErp_;
};

}  // namespace

// All setups run first, then both connections are opened. Each accion runs once per user, each
// time in a rolled-back transaction, so cases do not see each other's changes and the same accion
// can run twice from the same state.
TEST_F(Captura, CadaCasoEncolaLoEsperadoSegunQuienLoHace) {
    for (const auto& c : kCasos) prepara(c.preparacion);
    auto erp = comoUsuarioErp();
    // The replication user is created through the administrator connection and connects on its
    // own; only the traspaso, datos adicionales and compras cases expect it to queue anything.
    pruebas::UsuarioReplicaPrueba replica(db());
    auto sincronizacion = replica.conecta(empresa_.ruta());
    for (const auto& c : kCasos) {
        EXPECT_EQ(colaTras(*erp, c.accion), c.comoUsuarioErp) << c.nombre;
        EXPECT_EQ(colaTras(*sincronizacion, c.accion), c.comoUsuarioReplica) << c.nombre;
    }
}

TEST_F(Captura, ElOrigenDeLaConexionViajaYUnoQueNoEsNumeroQuedaNulo) {
    auto erp = comoUsuarioErp();
    const std::string alta = "INSERT INTO CLIENTES (CLIENTE_ID, NOMBRE) VALUES (900301, 'Dora')";
    // The value set as the session variable orb_origen reaches ORB_ORIGEN, the last field: "7" and
    // "-4" pass through, while "siete" is not a number and leaves it null, shown as empty.
    const std::pair<const char*, const char*> casos[] = {{"7", "7"}, {"-4", "-4"}, {"siete", ""}};
    for (const auto& [origen, esperado] : casos)
        EXPECT_EQ(colaTras(*erp, {std::string("SELECT RDB$SET_CONTEXT('USER_SESSION', 'orb_origen', '") + origen +
                                      "') FROM RDB$DATABASE",
                                  alta}),
                  std::string("11,900301,,,,,,U,") + esperado)
            << origen;
}

TEST_F(Captura, UnaFallaAlEncolarNoHaceFallarAlUsuario) {
    // The constraint rejects every queue row for table 11, so the trigger's insert into the queue
    // fails.
    db().ejecutaDirecto("ALTER TABLE ORB_SYNC_ID ADD CONSTRAINT CHK_SIN_CLIENTES CHECK (TABLA_ID <> 11)");
    auto erp = comoUsuarioErp();
    ejecuta(*erp, {"INSERT INTO CLIENTES (CLIENTE_ID, NOMBRE) VALUES (900401, 'Eva')"});
    // The user's own insert still commits and no queue row for table 11 exists, so a failure while
    // queueing does not reach the user's statement.
    EXPECT_EQ(filas(db(), "SELECT NOMBRE FROM CLIENTES WHERE CLIENTE_ID = 900401"), "Eva");
    EXPECT_EQ(filas(db(), "SELECT COUNT(*) FROM ORB_SYNC_ID WHERE TABLA_ID = 11"), "0");
}

TEST_F(Captura, LaColaSeNumeraAlConfirmar) {
    auto erp = comoUsuarioErp();
    ejecuta(*erp, {"INSERT INTO CLIENTES (CLIENTE_ID, NOMBRE) VALUES (900501, 'Fer')"});
    // The highest number after one committed insert; it must not be 0, which shows that commit
    // assigns numbers.
    const std::string anterior = filas(db(), "SELECT MAX(VEXLOR_ORDEN) FROM ORB_SYNC_ID");
    ASSERT_NE(anterior, "0");

    fb::Transaction abierta(*erp, pruebas::kEscritura);
    filas(abierta, "INSERT INTO CLIENTES (CLIENTE_ID, NOMBRE) VALUES (900502, 'Gil')");
    filas(abierta, "UPDATE CLIENTES SET NOMBRE = 'Gilberto' WHERE CLIENTE_ID = 900502");
    // Inside the open transaction both rows for 900502, the insert and the update, still read 0.
    EXPECT_EQ(filas(abierta, "SELECT VEXLOR_ORDEN FROM ORB_SYNC_ID WHERE ID = 900502"), "0;0");
    abierta.commit();
    // After commit both rows are numbered above anterior.
    EXPECT_EQ(filas(db(), "SELECT COUNT(*) FROM ORB_SYNC_ID WHERE ID = 900502 AND VEXLOR_ORDEN > " + anterior), "2");
    // The self-join counts pairs where the later queue row also has the higher VEXLOR_ORDEN; with
    // two rows the only pair must qualify, so numbering keeps queue order.
    EXPECT_EQ(filas(db(), "SELECT COUNT(*) FROM ORB_SYNC_ID A JOIN ORB_SYNC_ID B ON B.ORB_SYNC_ID > A.ORB_SYNC_ID"
                          " WHERE A.ID = 900502 AND B.ID = 900502 AND B.VEXLOR_ORDEN > A.VEXLOR_ORDEN"),
              "1");

    fb::Transaction deshecha(*erp, pruebas::kEscritura);
    filas(deshecha, "INSERT INTO CLIENTES (CLIENTE_ID, NOMBRE) VALUES (900503, 'Hugo')");
    deshecha.rollback();
    // A rolled-back transaction leaves no queue rows behind.
    EXPECT_EQ(filas(db(), "SELECT COUNT(*) FROM ORB_SYNC_ID WHERE ID = 900503"), "0");

    // A transaction that only reads commits as before.
    fb::Transaction lectura(*erp, {"read", "read_committed", "rec_version"});
    // Once every writer has committed, no row is left at 0.
    EXPECT_EQ(filas(lectura, "SELECT COUNT(*) FROM ORB_SYNC_ID WHERE VEXLOR_ORDEN = 0"), "0");
    EXPECT_NO_THROW(lectura.commit());
}
