// The article merge on one company database: everything of the duplicate
// moves to the survivor (rows that collide on a unique key folded one by one,
// totals added), nothing of it is left, nothing else changes; a merge that
// fails half-way leaves the database as it was; the connection's origin
// context comes back on every path.
#include <gtest/gtest.h>

#include <memory>

#include "engine/fusion/ContextoOrigen.h"
#include "engine/fusion/FusionArticulos.h"
#include "schema/Guardas.h"
#include "support/Consultas.h"
#include "support/EmpresaPrueba.h"
#include "support/Enlace.h"
#include "support/FusionPrueba.h"

namespace vx::pruebas {
namespace {

class FusionArticulos : public ::testing::Test {
protected:
    // The ERP's triggers as the installer leaves them (an inventory line's
    // article may change under the merge).
    static void SetUpTestSuite() {
        empresa_ = std::make_unique<EmpresaPrueba>(NivelEmpresa::Estructura);
        for (const auto& g : esquema::guardas()) esquema::aplicaGuarda(empresa_->db(), g);
    }
    static void TearDownTestSuite() { empresa_.reset(); }

    fb::Database& db() { return empresa_->db(); }

    std::optional<std::string> origen() {
        fb::Transaction t(db(), kEscritura);
        auto r = fusion::ContextoOrigen::lee(t);
        t.commit();
        return r;
    }
    void fijaOrigen(const std::string& v) {
        fb::Transaction t(db(), kEscritura);
        fusion::ContextoOrigen::fija(t, v);
        t.commit();
    }
    // Runs the merge in a transaction, committed on success, rolled back on failure.
    bool fusiona(const std::string& nombre, const ParFusion& par) {
        fb::Transaction t(db(), kEscritura);
        const bool ok = fusion::FusionArticulos(t, &log_).fusiona(nombre, static_cast<int>(par.uno),
                                                                   {static_cast<int>(par.dos)});
        ok ? t.commit() : t.rollback();
        return ok;
    }

    std::string texto() const {
        std::string r;
        for (const auto& l : log_.lineas()) r += l + "\n";
        return r;
    }

    static std::unique_ptr<EmpresaPrueba> empresa_;
    BitacoraMemoria log_;
};

std::unique_ptr<EmpresaPrueba> FusionArticulos::empresa_;

TEST_F(FusionArticulos, ElSupervivienteLlevaTodoYNadaMasCambia) {
    const ParFusion par = preparaParFusion(db(), "Artículo de fusión uno", "Artículo de fusión dos", 'F');
    // A view over articles is no table of the merge: updating it would move articles themselves.
    ejecuta(db(), "create view vw_fusion_prueba (articulo_id, nombre) as select articulo_id, nombre from articulos");
    fijaOrigen("7");
    const auto antesUno = referenciasDe(db(), par.uno), antesDos = referenciasDe(db(), par.dos);
    const auto totales = suma(totalesDe(db(), par.uno), totalesDe(db(), par.dos));
    const auto foto = fotoBase(db(), {par.uno, par.dos});
    ASSERT_GT(antesDos.count("SALDOS_IN.ARTICULO_ID"), 0u);
    ASSERT_GT(antesDos.count("DOCTOS_PV_DET.ARTICULO_ID"), 0u);
    ASSERT_GT(antesDos.count("DOCTOS_IN_DET.ARTICULO_ID"), 0u);
    ASSERT_GT(antesDos.count("ARTICULOS_DISCRETOS.ARTICULO_ID"), 0u);

    ASSERT_TRUE(fusiona("Artículo fusionado", par)) << texto();

    EXPECT_EQ(fotoBase(db(), {par.uno, par.dos}), foto) << "a row of another article changed";
    EXPECT_TRUE(referenciasDe(db(), par.dos).empty()) << "something of the duplicate is left";
    EXPECT_EQ(totalesDe(db(), par.uno), totales) << "balances, stock or counted units do not add up";
    const auto despues = referenciasDe(db(), par.uno);
    for (const char* tabla : {"DOCTOS_PV_DET.ARTICULO_ID", "DOCTOS_IN_DET.ARTICULO_ID", "ARTICULOS_DISCRETOS.ARTICULO_ID"})
        EXPECT_EQ(despues.at(tabla), antesUno.at(tabla) + antesDos.at(tabla)) << tabla;
    // The collisions keep the survivor's row; the duplicate's other rows are moved, one by one.
    EXPECT_EQ(filas(db(), "select k.clave_articulo_cliente from articulos_clientes k where k.articulo_id = " +
                              std::to_string(par.uno) + " order by 1"),
              "X-UNO;Y-DOS");
    EXPECT_EQ(filas(db(), "select clave_articulo_prov from precios_compra where articulo_id = " +
                              std::to_string(par.uno) + " order by 1"),
              "X-UNO;Y-DOS");
    EXPECT_EQ(filas(db(), "select nombre from articulos where articulo_id = " + std::to_string(par.uno)),
              "Artículo fusionado");
    EXPECT_EQ(filas(db(), "select count(*) from orb_sync_id where orb_origen = -4"), "0");
    EXPECT_EQ(origen(), "7");
}

TEST_F(FusionArticulos, UnFalloAMitadDejaTodoComoEstaba) {
    const ParFusion par = preparaParFusion(db(), "Artículo de falla uno", "Artículo de falla dos", 'G');
    // A table late in the walk refuses to move the duplicate's row.
    ejecuta(db(), "create table zz_fusion_rechazo (zz_id integer not null primary key, articulo_id integer)");
    ejecuta(db(), "create trigger zz_fusion_rechazo_bu for zz_fusion_rechazo before update as begin"
                  " exception ex_modificacion_prohibida 'No se mueve'; end");
    ejecuta(db(), "insert into zz_fusion_rechazo values (1, " + std::to_string(par.dos) + ")");
    fijaOrigen("9");
    const auto foto = fotoBase(db());

    EXPECT_FALSE(fusiona("Artículo de falla", par));

    EXPECT_EQ(fotoBase(db()), foto);
    EXPECT_TRUE(log_.contiene("[ZZ_FUSION_RECHAZO] - [ARTICULO_ID]")) << texto();
    EXPECT_TRUE(log_.contiene("No se mueve")) << texto();
    EXPECT_EQ(origen(), "9");
    ejecuta(db(), "delete from zz_fusion_rechazo");
}

}  // namespace
}  // namespace vx::pruebas
