/*
 * Tests TorbSQL against a temporary Firebird database with one table t. It covers the names and
 * transactions of its prepared statements, the origin it sets as a session context variable,
 * starting and ending its two transactions, and the debug report written when a statement fails. A
 * last test checks that each family in kFamiliasDocumentos is registered to send and receive and
 * is served.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/ArchivoDepuracion.h"
#include "core/Carpeta.h"
#include "db/Trdata.h"
#include "engine/FamiliasServidas.h"
#include "engine/TorbSQL.h"
#include "engine/documentos/RegistroFamilias.h"
#include "support/ServidorPruebas.h"

using namespace vx;
using vx::pruebas::BaseTemporal;
using vx::pruebas::CarpetaTemporal;
using vx::pruebas::ServidorPruebas;

namespace {

// Builds a connected engine: creates table t, points the connection at the temporary file with
// administrator parameters, and throws with the connection message if ConectaBase fails, so no
// test runs on an unconnected engine.
struct Motor {
    BaseTemporal base{"motor"};
    Trdata dm;
    std::unique_ptr<TorbSQL> sql;
    Motor() {
        base.ejecuta("create table t (id integer not null primary key, clave_password varchar(20))");
        dm.fbDB.fileName = base.ruta();
        dm.fbDB.fijaParametros(ServidorPruebas::actual().parametrosAdministrador());
        std::string msg;
        if (!ConectaBase(dm.fbDB, "Prueba", msg, false, false, false)) throw std::runtime_error(msg);
        sql = std::make_unique<TorbSQL>(dm.fbDB, nullptr, nullptr, nullptr);
    }
};

}  // namespace

TEST(TorbSQL, NombresDeSentenciasNuncaSeRepiten) {
    Motor m;
    std::set<std::string> nombres{m.sql->qUpd1->nombre(), m.sql->qCatU1->nombre(), m.sql->qCat[0]->nombre()};
    EXPECT_EQ(m.sql->qUpd1->nombre(), "sUpd1_1");
    EXPECT_EQ(m.sql->qCat[0]->nombre(), "qCt1_29");
    EXPECT_EQ(m.sql->qCatU1->nombre(), "qCt1_35");
    // Alternates the first argument over 50 calls; with the three fixed names and one temporary
    // statement the set must reach 54, so each call yields a new name even with a shared prefix.
    for (int i = 0; i < 50; ++i) nombres.insert(m.sql->creaQuery(i % 2 == 0, "qCt1_").nombre());
    nombres.insert(m.sql->creaQueryTemporal(true, "qCt1_")->nombre());
    EXPECT_EQ(nombres.size(), 54u);
    EXPECT_EQ(&m.sql->qDet[3]->transaction(), &m.dm.TranView);
    EXPECT_EQ(&m.sql->qUpd7->transaction(), &m.dm.TranUPD);
    EXPECT_EQ(m.sql->qUpd1->transaction().tag, 2);
}

TEST(TorbSQL, OrigenYTransacciones) {
    Motor m;
    m.sql->setOrigen(17);
    fb::Statement& q = m.sql->creaQuery(false, "qOrigen");
    q.setSQL("select rdb$get_context('USER_SESSION', 'orb_origen') as o from rdb$database");
    q.exec();
    // The context value is read back as text, so the origin 17 comes back as "17".
    EXPECT_EQ(q.field("o").asString(), "17");
    m.sql->TStart();
    EXPECT_TRUE(m.dm.TranView.active());
    EXPECT_TRUE(m.dm.TranUPD.active());
    fb::Statement& ins = m.sql->creaQuery(false, "qIns");
    ins.setSQL("insert into t (id) values (1)");
    ins.exec();
    // Rolling back undoes the first insert, which is why inserting id 1 again does not collide and
    // the final count is 1.
    m.sql->TRollback();
    EXPECT_FALSE(m.dm.TranUPD.active());
    m.sql->TRollback();  // nothing active: no error
    ins.exec();
    m.sql->TCommit();
    fb::Statement& cuenta = m.sql->creaQuery(false, "qCuenta");
    cuenta.setSQL("select count(*) from t");
    cuenta.exec();
    EXPECT_EQ(cuenta.field(0u).asInt(), 1);
}

TEST(TorbSQL, ErroresVanAlArchivoDeDepuracionSinContrasenas) {
    CarpetaTemporal carpeta;
    const auto anterior = carpetaDatosFijada().value_or(std::filesystem::path());
    fijaCarpetaDatos(carpeta.ruta());
    {
        Motor m;
        fb::Statement& q = m.sql->creaQuery(false, "qFalla");
        q.setSQL("insert into t (id, clave_password) values (:id, :clave_password)");
        q.param("id").setInt(1);
        q.param("clave_password").setString("secreto123");
        // The first insert succeeds; the second repeats id 1 and raises the key violation that
        // must produce exactly one report.
        q.exec();
        EXPECT_THROW(q.exec(), fb::Error);
    }
    fijaCarpetaDatos(anterior);
    const auto reportes = leeReportesDepuracion(carpeta.ruta() / kNombreArchivoDepuracion);
    ASSERT_EQ(reportes.size(), 1u);
    const std::string& r = reportes[0];
    EXPECT_NE(r.find("violation of PRIMARY or UNIQUE KEY"), std::string::npos) << r;
    EXPECT_NE(r.find("Query: qFalla"), std::string::npos);
    EXPECT_NE(r.find(" - Tran UPDATE"), std::string::npos);
    EXPECT_NE(r.find("+ 0: ID = [1]"), std::string::npos) << r;
    // Each parameter is listed by position and name; id shows its value while clave_password
    // appears masked, and the secret text must appear nowhere.
    EXPECT_NE(r.find("+ 1: CLAVE_PASSWORD = [***]"), std::string::npos) << r;
    EXPECT_EQ(r.find("secreto123"), std::string::npos);
    EXPECT_EQ(r.rfind(TorbSQL::LeeVersion() + " - ", 0), 0u);
}

// The worker and head office dispatch documents through the registry: a family
// listed as a document family without an entry would be offered but never sent.
TEST(RegistroFamilias, CadaFamiliaDeDocumentosTieneEnvioYRecepcion) {
    for (const int id : kFamiliasDocumentos) {
        const FamiliaRegistrada* f = familiaRegistrada(id);
        ASSERT_NE(f, nullptr) << id;
        EXPECT_TRUE(f->envia && f->recibe) << id;
        EXPECT_TRUE(familiaServida(id)) << id;
    }
    EXPECT_EQ(familiaRegistrada(1004), nullptr);
    EXPECT_EQ(familiaRegistrada(-1), nullptr);
}
