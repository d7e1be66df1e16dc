// Head office consolidates two articles that are one and the same: it merges
// them in its own database and the request reaches, through the real server,
// a branch that has both; each branch's request leaves head office's queue
// only once that branch reports it done.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "schema/Guardas.h"
#include "servidor/ComandoConsolidacion.h"
#include "servidor/Hub.h"
#include "support/Consultas.h"
#include "support/FusionPrueba.h"

using namespace vx;
using namespace vx::pruebas;
using namespace std::chrono_literals;

namespace {

// The first two names are spellings of one article that differ only in case and spacing;
// kConsolidado is the name the surviving article carries after the merge.
constexpr const char* kUno = "Taladro percutor 500 W";
constexpr const char* kDos = "TALADRO PERCUTOR 500W";
constexpr const char* kConsolidado = "Taladro percutor de 500 W";

class Consolidacion : public ::testing::Test {
protected:
    // Only head office and the north branch get the guards, since the south branch never applies
    // the request in these tests.
    void SetUp() override {
        // The ERP's triggers as the installer leaves them.
        for (EmpresaPrueba* e : {&hub.oficina, &hub.norte})
            for (const auto& g : esquema::guardas()) esquema::aplicaGuarda(e->db(), g);
    }
    // The three logs are printed only when the test failed, so passing runs stay quiet.
    void TearDown() override {
        if (!HasFailure()) return;
        for (const auto& l : hub.logServidor.lineas()) std::cerr << "servidor: " << l << "\n";
        for (const auto& l : logOficina.lineas()) std::cerr << "oficina: " << l << "\n";
        for (const auto& l : logSucursal.lineas()) std::cerr << "sucursal: " << l << "\n";
    }

    // Requests of head office still waiting for `sucursal`.
    std::string pendientes(int sucursal) {
        // Each queued request is one row with tabla_id 2003 and sentido 'E' for a branch, so "1"
        // means the branch has not yet reported it done and "0" means it has.
        return en(hub.oficina, "select count(*) from orb_sync_config where tabla_id = 2003 and sentido = 'E'"
                               " and sucursal_id = " + std::to_string(sucursal));
    }

    Hub hub;
    BitacoraMemoria logOficina, logSucursal;
};

}  // namespace

TEST_F(Consolidacion, LaSolicitudLlegaALaSucursalQueTieneAmbosArticulos) {
    const ParFusion oficina = preparaParFusion(hub.oficina.db(), kUno, kDos, 'K');
    const ParFusion norte = preparaParFusion(hub.norte.db(), kUno, kDos, 'L');
    // The combined totals of both articles are taken before the merge, so afterwards the survivor
    // alone must hold the same sum.
    const auto totalesOficina = suma(totalesDe(hub.oficina.db(), oficina.uno), totalesDe(hub.oficina.db(), oficina.dos));
    const auto totalesNorte = suma(totalesDe(hub.norte.db(), norte.uno), totalesDe(hub.norte.db(), norte.dos));

    // The third name matches no article, yet consolidaEnOficina still has to return true and merge
    // the two that do exist.
    ASSERT_TRUE(servidor::consolidaEnOficina(hub.oficina.db(), kConsolidado, {kUno, kDos, "Artículo que no existe"},
                                             logOficina));
    EXPECT_TRUE(referenciasDe(hub.oficina.db(), oficina.dos).empty());
    EXPECT_EQ(totalesDe(hub.oficina.db(), oficina.uno), totalesOficina);
    // The request is queued once for each branch, north and south alike, and is not yet marked as
    // applied by either.
    EXPECT_EQ(pendientes(Hub::kNorte), "1");
    EXPECT_EQ(pendientes(Hub::kSur), "1");

    const auto hecho = [&] { return pendientes(Hub::kNorte) == "0"; };
    // Only the north branch replicates here, for up to 120 seconds, until head office has removed
    // its request for that branch.
    ASSERT_TRUE(hub.replicaHasta(hub.norte, hecho, {}, 120s, logSucursal, nullptr));

    EXPECT_TRUE(logSucursal.contiene("Consolidando: [" + std::string(kConsolidado) + "]"));
    EXPECT_TRUE(referenciasDe(hub.norte.db(), norte.dos).empty()) << "something of the duplicate is left";
    EXPECT_EQ(totalesDe(hub.norte.db(), norte.uno), totalesNorte);
    // The surviving article at the branch is renamed to the consolidated name.
    EXPECT_EQ(en(hub.norte, "select nombre from articulos where articulo_id = " + std::to_string(norte.uno)),
              kConsolidado);
    EXPECT_EQ(pendientes(Hub::kSur), "1") << "the other branch's request waits for that branch";
}

// leeMiembros skips comment and blank lines and trims spaces, so the first case reads as
// {"Uno","Dos"}. One name alone, an empty file, or a 201-character name each throw
// invalid_argument.
TEST(ComandoConsolidacion, ElArchivoNombraAlMenosDosArticulosValidos) {
    const std::string largo(201, 'x');
    const std::pair<std::string, bool> casos[] = {{"# grupo\nUno\n\n  Dos  \n", true},
                                                  {"Uno\n", false},
                                                  {"", false},
                                                  {"Uno\nDos\n" + largo + "\n", false}};
    for (const auto& [archivo, valido] : casos) {
        std::istringstream entrada(archivo);
        if (valido) EXPECT_EQ(servidor::leeMiembros(entrada), (std::vector<std::string>{"Uno", "Dos"}));
        else EXPECT_THROW(servidor::leeMiembros(entrada), std::invalid_argument) << archivo;
    }
}
