/*
 * Checks that esquema::creaTablas can run repeatedly and converge on one catalog state. It also
 * checks the rules that the created triggers and constraints enforce on the queue, the marks, the
 * settings tree, certificates and clarifications, and the privileges granted to the ERP role. Two
 * further checks cover how esObjetoExistente classifies Firebird errors and the upgrade that
 * widens an old queue's TRANS_ID. Each test builds its own EmpresaPrueba at a NivelEmpresa level
 * and reads results back as text through the filas and error helpers, where an empty error means
 * the statement succeeded.
 */
#include <gtest/gtest.h>

#include "db/fb/Sentencia.h"
#include "schema/Estructura.h"
#include "support/Consultas.h"
#include "support/EmpresaPrueba.h"

using namespace vx;
using vx::pruebas::EmpresaPrueba;
using vx::pruebas::NivelEmpresa;
using vx::pruebas::error;
using vx::pruebas::filas;

namespace {

// Everything the scripts create, as one text to compare.
std::string estructura(fb::Database& db) {
    // Concatenates four catalog listings: the ORB_ and VX_ columns with type, length and scale by
    // position, the non-system indexes, the ORB_/TR_ORB/TR_VX triggers with their inactive flag,
    // and the non-system generators. Any column, index, trigger or generator that a second run
    // adds or alters changes the text.
    return filas(db,
                 "select rf.rdb$relation_name, rf.rdb$field_position, rf.rdb$field_name, f.rdb$field_type,"
                 " f.rdb$field_length, f.rdb$field_scale from rdb$relation_fields rf"
                 " join rdb$fields f on f.rdb$field_name = rf.rdb$field_source"
                 " where rf.rdb$relation_name starting 'ORB_' or rf.rdb$relation_name starting 'VX_'"
                 " order by 1, 2") +
           filas(db, "select rdb$index_name, rdb$relation_name from rdb$indices"
                     " where coalesce(rdb$system_flag, 0) = 0 order by 1") +
           filas(db, "select rdb$trigger_name, rdb$trigger_inactive from rdb$triggers"
                     " where rdb$trigger_name starting 'ORB_' or rdb$trigger_name starting 'TR_ORB'"
                     " or rdb$trigger_name starting 'TR_VX' order by 1") +
           filas(db, "select rdb$generator_name from rdb$generators where coalesce(rdb$system_flag, 0) = 0 order by 1");
}

}  // namespace

TEST(Estructura, SeCreaDosVecesSinErrorYQuedaIgual) {
    EmpresaPrueba empresa(NivelEmpresa::Erp);
    esquema::creaTablas(empresa.db());
    const std::string primera = estructura(empresa.db());
    // Confirms the snapshot really holds the created tables, with the queue's first column at
    // position 0.
    EXPECT_NE(primera.find("ORB_SYNC_ID,0,ORB_SYNC_ID"), std::string::npos);
    esquema::creaTablas(empresa.db());
    EXPECT_EQ(estructura(empresa.db()), primera);
    // The later, different definitions of a column do not replace the first.
    EXPECT_EQ(filas(empresa.db(), "select f.rdb$field_length, f.rdb$field_precision, f.rdb$field_scale"
                                  " from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source"
                                  " where rf.rdb$relation_name = 'ORB_TRASPASOS'"
                                  " and rf.rdb$field_name in ('TIPO_DOCTO', 'TOTAL_IMPUESTOS') order by rf.rdb$field_name"),
              "3,,0;8,18,-6");
    // The first columns of the branches and transfers in their order.
    EXPECT_EQ(filas(empresa.db(), "select list(trim(rdb$field_name), ' ') from (select rdb$field_name from"
                                  " rdb$relation_fields where rdb$relation_name = 'ORB_SYNC_SUCURSALES'"
                                  " order by rdb$field_position rows 4)"),
              "SUCURSAL_ID NOMBRE ESTATUS FECHA_ALTA");
    // Both per-direction columns of ORB_SYNC_TABLAS must exist after the repeated creation.
    EXPECT_EQ(filas(empresa.db(), "select count(*) from rdb$relation_fields where rdb$relation_name = 'ORB_SYNC_TABLAS'"
                                  " and rdb$field_name in ('ENVIA_S', 'RECIBE_S')"),
              "2");
}

TEST(Estructura, ReglasDeLasTablas) {
    EmpresaPrueba empresa;
    fb::Database& db = empresa.db();

    // The queue sets its own number, time and transaction whatever the insert says.
    EXPECT_EQ(error(db, "insert into orb_sync_id (orb_sync_id, tabla_id, id, f_sync, trans_id)"
                        " values (777, 1, 5, '2001-01-01', -9)"),
              "");
    // The four flags mean: the number differs from the given 777, the timestamp is recent, the
    // transaction is positive, and the order starts at 0.
    EXPECT_EQ(filas(db, "select orb_sync_id <> 777, f_sync > '2020-01-01', trans_id > 0, vexlor_orden"
                        " from orb_sync_id where id = 5"),
              "1,1,1,0");

    // Marks never go down, nor to null.
    EXPECT_EQ(error(db, "insert into orb_sync_tmax (sucursal_id, tabla_id, max_cons, max_vexlor) values (1, 1, 50, 60)"), "");
    // One update applied to the branch-1 mark and the values expected after it.
    struct Caso {
        const char* cambio;
        const char* queda;
    };
    // The cases run in order on the same row, each from the previous result. Starting at 50,60,
    // setting 40,70 keeps 50 and raises to 70. Nulls leave 50,70. Setting 51,69 raises MAX_CONS to
    // 51 and keeps 70.
    for (const Caso& c : {Caso{"max_cons = 40, max_vexlor = 70", "50,70"}, Caso{"max_cons = null, max_vexlor = null", "50,70"},
                          Caso{"max_cons = 51, max_vexlor = 69", "51,70"}}) {
        EXPECT_EQ(error(db, std::string("update orb_sync_tmax set ") + c.cambio + " where sucursal_id = 1"), "");
        EXPECT_EQ(filas(db, "select max_cons, max_vexlor from orb_sync_tmax where sucursal_id = 1"), c.queda) << c.cambio;
    }
    // TSYNC was never given, yet the trigger filled it.
    EXPECT_EQ(filas(db, "select tsync is not null from orb_sync_tmax"), "1");

    // One name per folder in the settings tree; the id always from its sequence.
    EXPECT_EQ(error(db, "insert into orb_registro (registro_id, nombre, tipo, padre_id) values (500, 'Vexlor', 'F', 0)"), "");
    // The explicit id 500 is replaced by one from the sequence.
    EXPECT_EQ(filas(db, "select registro_id <> 500 from orb_registro where nombre = 'Vexlor'"), "1");
    // A second 'Vexlor' under the same parent 0 must be rejected.
    EXPECT_NE(error(db, "insert into orb_registro (nombre, tipo, padre_id) values ('Vexlor', 'F', 0)"), "");
    EXPECT_NE(error(db, "insert into orb_registro (nombre, tipo, padre_id) values ('Otro', 'X', 0)"), "");

    // Certificates: -1 takes the next number, any other id stays.
    EXPECT_EQ(error(db, "insert into orb_traspasos (orb_trasp_id, origen, destino, folio) values (1, 1, 2, 'T1')"), "");
    // The transfer is inserted first because the certificates refer to ORB_TRASP_ID 1. On this
    // fresh company, -1 becomes 1 while 900 is kept.
    EXPECT_EQ(error(db, "insert into vx_certificados (certificado_id, orb_trasp_id) values (-1, 1)"), "");
    EXPECT_EQ(error(db, "insert into vx_certificados (certificado_id, orb_trasp_id) values (900, 1)"), "");
    EXPECT_EQ(filas(db, "select certificado_id from vx_certificados order by 1"), "1;900");

    // Clarifications only in states A, B and N.
    EXPECT_EQ(error(db, "insert into orb_traspasos_aclaracion (orb_trasp_aclara_id, orb_trasp_id, estatus) values (1, 1, 'A')"), "");
    EXPECT_NE(error(db, "insert into orb_traspasos_aclaracion (orb_trasp_aclara_id, orb_trasp_id, estatus) values (2, 1, 'X')"), "");
    // EXPECT_NE only asserts that some error occurred for the unknown status.
    EXPECT_NE(error(db, "insert into orb_req_aclaracion (orb_req_aclara_id, orb_req_id, estatus) values (1, 1, 'Z')"), "");
}

TEST(Estructura, ElRolDelErpTieneLasTablasYSecuencias) {
    EmpresaPrueba empresa;
    // The role must hold delete privilege on 25 distinct ORB_/VX_ tables and usage privilege on
    // the 6 GEN_ORB generators.
    EXPECT_EQ(filas(empresa.db(), "select count(distinct rdb$relation_name) from rdb$user_privileges"
                                  " where rdb$user = 'USUARIO_MICROSIP' and rdb$privilege = 'D'"
                                  " and (rdb$relation_name starting 'ORB_' or rdb$relation_name starting 'VX_')"),
              "25");
    EXPECT_EQ(filas(empresa.db(), "select count(*) from rdb$user_privileges"
                                  " where rdb$user = 'USUARIO_MICROSIP' and rdb$privilege = 'G'"
                                  " and rdb$relation_name starting 'GEN_ORB'"),
              "6");
}

// Each statement must fail. The flag says whether esObjetoExistente should treat the error as an
// already-existing object, which includes dropping an index or constraint that does not exist.
// Syntax errors and missing tables do not count.
TEST(Estructura, ErroresDeObjetoExistenteSeReconocenPorCodigo) {
    EmpresaPrueba empresa;
    const std::pair<const char*, bool> casos[] = {
        {"create table orb_registro (x integer)", true},
        {"alter table orb_registro add nombre integer", true},
        {"create index orb_registro_k1 on orb_registro (valor)", true},
        {"create sequence gen_orb_registro", true},
        {"drop index indice_que_no_existe", true},
        {"alter table orb_registro drop constraint restriccion_que_no_existe", true},
        {"create table con error de sintaxis", false},
        {"alter table tabla_que_no_existe add x integer", false},
    };
    for (const auto& [sql, existe] : casos) {
        try {
            empresa.db().ejecutaDirecto(sql);
            // Reached only if the statement did not throw, which marks the case as failed.
            ADD_FAILURE() << "se esperaba un error: " << sql;
        } catch (const fb::Error& e) {
            EXPECT_EQ(esquema::esObjetoExistente(e), existe) << sql;
        }
    }
}

// Queues created when TRANS_ID was an INTEGER are widened by the upgrade, so
// transaction numbers past 2^31 still queue their changes.
TEST(Estructura, ElNumeroDeTransaccionCabeEnBigint) {
    // At the Erp level no ORB_ tables exist yet, so the queue is created with an INTEGER TRANS_ID
    // and one row before creaTablas upgrades it twice.
    EmpresaPrueba empresa(NivelEmpresa::Erp);
    fb::Database& db = empresa.db();
    pruebas::ejecuta(db, "create table orb_sync_id (orb_sync_id integer not null primary key, tabla_id smallint not null,"
                         " id integer not null, id2 integer, f_sync timestamp, d_nombre1 varchar(100),"
                         " d_nombre2 varchar(100), d_id1 integer, d_id2 integer, d_id3 integer, d_id4 integer,"
                         " d_tipo char(1), orb_origen integer, vexlor_orden integer default 0, trans_id integer)");
    pruebas::ejecuta(db, "insert into orb_sync_id (orb_sync_id, tabla_id, id, trans_id) values (1, 1, 7, 12)");
    esquema::creaTablas(db);
    esquema::creaTablas(db);
    // RDB$FIELD_TYPE 16 is Firebird's 64-bit integer, and the existing value 12 must survive the
    // widening.
    EXPECT_EQ(filas(db, "select f.rdb$field_type from rdb$relation_fields rf"
                        " join rdb$fields f on f.rdb$field_name = rf.rdb$field_source"
                        " where rf.rdb$relation_name = 'ORB_SYNC_ID' and rf.rdb$field_name = 'TRANS_ID'"),
              "16");
    EXPECT_EQ(filas(db, "select trans_id from orb_sync_id"), "12");

    // The commit trigger's comparison with a transaction number of that size.
    const char* kGrande = "3000000005";
    // 3000000005 is above 2147483647, the largest 32-bit signed value. The update must succeed and
    // leave VEXLOR_ORDEN at 0.
    EXPECT_EQ(error(db, std::string("update orb_sync_id set trans_id = ") + kGrande), "");
    EXPECT_EQ(filas(db, std::string("select id from orb_sync_id where trans_id = cast(") + kGrande +
                            " as bigint) and vexlor_orden = 0"),
              "7");
}
