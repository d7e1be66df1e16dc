// A logged-in branch that acknowledges a mark head office never sent: the
// mark is ignored and logged, head office's marks stay as they were.
#include <gtest/gtest.h>

#include <thread>

#include "link/Transport.h"
#include "servidor/Hub.h"

using namespace vx;
using namespace vx::pruebas;
using namespace std::chrono_literals;

TEST(MarcaForjada, HeadOfficeIgnoraUnaMarcaMayorQueLoQueEnvio) {
    Hub hub;
    const std::string marcas = "select tabla_id, max_vexlor, completa from orb_sync_tmax order by 1";
    const std::string antes = en(hub.oficina, marcas);

    SesionCruda sesion(hub.puertoServidor());
    ASSERT_EQ(sesion.anuncia(Hub::kNorte, "Norte", hub.ajustesServidor().passwordAcceso), "ESTATUS");
    TTransport& t = sesion.transporte();
    t.leeListaParams();

    t.enviaMax(Hub::kNorte, 5, 1000000000, 3);
    t.enviaStr("FIN");
    for (int i = 0; i < 3000 && !hub.logServidor.contiene("Fin de la pasada"); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(hub.logServidor.contiene("Se ignora la marca 1000000000 de la tabla 5"));
    EXPECT_EQ(en(hub.oficina, marcas), antes);
}
