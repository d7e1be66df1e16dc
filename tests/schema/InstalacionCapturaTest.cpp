// Installing procedures and capture triggers over a company: which triggers
// come out active, what stops the installation, what it cleans up, and the
// character set the scripts travel in.
#include <gtest/gtest.h>

#include "core/Texto.h"
#include "support/Consultas.h"
#include "schema/Estructura.h"
#include "schema/captura/DisparadoresCaptura.h"
#include "schema/datos/DatosReplicacion.h"
#include "support/EmpresaPrueba.h"
#include "support/UsuarioPrueba.h"

using namespace vx;
using pruebas::EmpresaPrueba;
using pruebas::filas;

namespace {

// A company with tables and procedures, as the installer has it when it
// reaches the capture triggers.
class InstalacionCaptura : public ::testing::Test {
protected:
    InstalacionCaptura() {
        esquema::creaProcedimientos(db());
    }

    fb::Database& db() { return empresa_.db(); }

    esquema::ResultadoCaptura instala() {
        return esquema::creaDisparadoresCaptura(db(), {.aviso = [](const std::string& a) { ADD_FAILURE() << a; }});
    }

    // "trigger:inactive" of every capture trigger of a table, by name.
    std::string estado(const std::string& tabla) {
        return filas(db(), "SELECT TRIM(RDB$TRIGGER_NAME) || ':' || RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS"
                           " WHERE RDB$RELATION_NAME = '" + tabla + "' AND RDB$TRIGGER_NAME STARTING WITH 'TR_S'"
                           " ORDER BY 1");
    }

    EmpresaPrueba empresa_{pruebas::NivelEmpresa::Estructura};
};

}  // namespace

TEST_F(InstalacionCaptura, CadaTablaConservaSiSeCapturaba) {
    const auto primera = instala();
    EXPECT_EQ(primera.activos, 0u);
    EXPECT_EQ(primera.fallidos, 0u);
    // The loyalty program's tables (points, cards with two triggers, benefits) are not in this ERP.
    EXPECT_EQ(primera.sinTabla, 4u);
    EXPECT_EQ(primera.inactivos, esquema::sentenciasCaptura(esquema::guionCaptura()).size() - 4);
    // Transfers and requisitions queue through triggers of the procedures, always on.
    const std::vector<std::string> propias{"ORB_REQUERIMIENTOS", "ORB_TRASPASOS"};
    EXPECT_EQ(esquema::tablasCapturadas(db()), propias);

    esquema::activaCaptura(db(), "clientes", true);
    db().ejecutaDirecto("ALTER TRIGGER TR_SYNC_ARTICULOS ACTIVE");
    const auto segunda = instala();
    EXPECT_EQ(segunda.activos, 4u);
    EXPECT_EQ(esquema::tablasCapturadas(db()),
              (std::vector<std::string>{"ARTICULOS", "CLIENTES", "ORB_REQUERIMIENTOS", "ORB_TRASPASOS"}));
    EXPECT_EQ(estado("ARTICULOS"), "TR_SDEL_ARTICULOS:0;TR_SYNC_ARTICULOS:0");
    EXPECT_EQ(estado("DOCTOS_PV"), "TR_SYNC_DOCTOS_PV:1;TR_SYNC_DOCTOS_PV_INS:1");
    EXPECT_EQ(estado("POLITICAS_DSCTOS_MAXIMOS"), "TR_SDEL_POLITCS_DSCTS_MXMS:1;TR_SYNC_POLITCS_DSCTS_MXMS:1");

    esquema::activaCaptura(db(), "CLIENTES", false);
    EXPECT_EQ(esquema::tablasCapturadas(db()),
              (std::vector<std::string>{"ARTICULOS", "ORB_REQUERIMIENTOS", "ORB_TRASPASOS"}));
}

TEST_F(InstalacionCaptura, UnConflictoDeBloqueoDetieneLaInstalacion) {
    instala();
    // Another attachment holds an uncommitted change of a capture trigger.
    fb::Database otra;
    otra.fileName = empresa_.ruta();
    otra.fijaParametros(db().parametros());
    otra.connect();
    fb::Transaction pendiente(otra, pruebas::kEscritura);
    pruebas::filas(pendiente, "ALTER TRIGGER TR_SYNC_CLIENTES ACTIVE");
    try {
        instala();
        ADD_FAILURE() << "se esperaba un conflicto de bloqueo";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(esquema::esConflictoBloqueo(e)) << e.what();
    }
    pendiente.rollback();
}

TEST_F(InstalacionCaptura, ProcedimientosRepetiblesQueLimpianLoAnterior) {
    db().ejecutaDirecto("CREATE TRIGGER TR_ORB_EXISTENCIAS FOR ORB_EXISTENCIAS ACTIVE BEFORE INSERT AS BEGIN END");
    esquema::creaProcedimientos(db());
    EXPECT_EQ(filas(db(), "SELECT TRIM(RDB$TRIGGER_NAME) || ':' || RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS"
                          " WHERE RDB$TRIGGER_NAME IN ('TR_ORB_EXISTENCIAS', 'ARTICULOS_BEFINSUPD',"
                          " 'MOVTOS_CAJAS_BEFINS_0', 'MOVTOS_CAJAS_BEFDEL_0', 'TR_VX_SYNC_ORDEN') ORDER BY 1"),
              "ARTICULOS_BEFINSUPD:1;MOVTOS_CAJAS_BEFDEL_0:1;MOVTOS_CAJAS_BEFINS_0:1;TR_VX_SYNC_ORDEN:0");
}

// Accented texts of procedures and seed rows arrive whole although the
// caller's connection has no character set.
TEST_F(InstalacionCaptura, LosGuionesViajanEnIso8859_1) {
    fb::Database sinJuego;
    sinJuego.fileName = empresa_.ruta();
    auto parametros = db().parametros();
    std::erase(parametros, "lc_ctype=ISO8859_1");
    parametros.push_back("lc_ctype=NONE");
    sinJuego.fijaParametros(parametros);
    sinJuego.connect();
    esquema::creaProcedimientos(sinJuego);
    esquema::insertaDatos(sinJuego);

    db().ejecutaDirecto("INSERT INTO DOCTOS_CC (DOCTO_CC_ID, CONCEPTO_CC_ID, FOLIO, NATURALEZA_CONCEPTO, FECHA, CLIENTE_ID)"
                        " SELECT 700002, MIN(CONCEPTO_CC_ID), 'CB0700002', 'R', CURRENT_DATE, MIN(CLIENTE_ID)"
                        " FROM CONCEPTOS_CC, CLIENTES");
    db().ejecutaDirecto("INSERT INTO DEPOSITOS_CC (DEPOSITO_CC_ID, CUENTA_BAN_ID, FECHA, FECHA_HORA_CREACION)"
                        " SELECT 700001, MIN(CUENTA_BAN_ID), CURRENT_DATE, CURRENT_TIMESTAMP FROM CUENTAS_BANCARIAS");
    db().ejecutaDirecto("INSERT INTO DEPOSITOS_CC_DET (DEPOSITO_CC_DET_ID, DEPOSITO_CC_ID, DOCTO_CC_ID) VALUES (-1, 700001, 700002)");
    EXPECT_EQ(filas(db(), "SELECT MENSAJE FROM ORB_EXCEPTION_CXC(700002, 0, 'R')"),
              "<> No se permite eliminar un cobro incluido en un depósito");
    EXPECT_EQ(filas(db(), "SELECT DESCRIPCION FROM ORB_SYNC_TABLAS WHERE ID = 3"), "Líneas de artículos");
    EXPECT_NE(pruebas::error(db(), "INSERT INTO DEPOSITOS_CC_DET (DEPOSITO_CC_DET_ID, DEPOSITO_CC_ID, DOCTO_CC_ID)"
                                   " VALUES (-1, 700001, 700002)")
                  .find("El cobro ya existe en otro depósito"),
              std::string::npos);
    sinJuego.disconnect();
}

// An upgrade over a company already captured replaces everything in place
// and leaves every capture trigger as it was.
TEST(Reinstalacion, SobreUnaEmpresaCapturada) {
    EmpresaPrueba empresa(pruebas::NivelEmpresa::Captura);
    fb::Database& db = empresa.db();
    const std::string usuario = pruebas::kUsuarioReplicaPruebas;
    esquema::creaProcedimientos(db, usuario);
    EXPECT_FALSE(esquema::creaImptoPagoCargo(db));
    const auto r = esquema::creaDisparadoresCaptura(
        db, {.usuarioReplica = usuario, .todasActivas = false, .aviso = [](const std::string& a) { ADD_FAILURE() << a; }});
    EXPECT_EQ(r.inactivos, 0u);
    EXPECT_EQ(r.fallidos, 0u);
    esquema::insertaDatos(db, [](const std::string& a) { ADD_FAILURE() << a; });
    EXPECT_EQ(filas(db, "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME STARTING WITH 'TR_S'"
                        " AND RDB$TRIGGER_INACTIVE = 1"),
              "0");
}

// The ERP's own triggers whose names begin like the capture triggers' ("TR_S",
// or "TR" and any letter where a LIKE reads "_" as a wildcard) are not capture
// triggers: switching a table's capture leaves them as they are, and they do
// not make a table count as captured.
TEST_F(InstalacionCaptura, SoloLosPrefijosExactosSonDeCaptura) {
    instala();
    for (const char* nombre : {"TR_SALDOS_CLIENTES", "TRXSYNC_CLIENTES", "TR_SYNCRO_CLIENTES"})
        db().ejecutaDirecto(std::string("CREATE TRIGGER ") + nombre +
                            " FOR CLIENTES ACTIVE AFTER UPDATE POSITION 9 AS BEGIN END");
    EXPECT_TRUE(esquema::esDisparadorCaptura("TR_SYNC_CLIENTES"));
    EXPECT_TRUE(esquema::esDisparadorCaptura("TR_SDEL_CLIENTES"));
    EXPECT_FALSE(esquema::esDisparadorCaptura("TR_SALDOS_CLIENTES"));
    EXPECT_FALSE(esquema::esDisparadorCaptura("TRXSYNC_CLIENTES"));
    EXPECT_FALSE(esquema::esDisparadorCaptura("TR_SYNCRO_CLIENTES"));
    for (const auto& s : esquema::sentenciasCaptura(esquema::guionCaptura()))
        EXPECT_TRUE(esquema::esDisparadorCaptura(mayusculas(s.disparador))) << s.disparador;

    const std::vector<std::string> propias{"ORB_REQUERIMIENTOS", "ORB_TRASPASOS"};
    EXPECT_EQ(esquema::tablasCapturadas(db()), propias) << "the ERP's triggers do not capture";
    esquema::activaCaptura(db(), "CLIENTES", true);
    esquema::activaCaptura(db(), "CLIENTES", false);
    EXPECT_EQ(filas(db(), "SELECT TRIM(RDB$TRIGGER_NAME) || ':' || RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS"
                          " WHERE RDB$RELATION_NAME = 'CLIENTES' AND RDB$TRIGGER_NAME STARTING WITH 'TR'"
                          " ORDER BY 1"),
              "TRXSYNC_CLIENTES:0;TR_SALDOS_CLIENTES:0;TR_SDEL_CLIENTES:1;TR_SYNCRO_CLIENTES:0;TR_SYNC_CLIENTES:1");
}
