// One session per branch at a time, held in head office's database: a second
// connection of a branch that has a session is refused with a clear message,
// whether it reaches the same server process or another one on the same
// database, and the branch is served again once the session ends or its
// process dies.
#include <gtest/gtest.h>

#include <signal.h>

#include <thread>

#include "core/EncdDecd_Vexlor.h"
#include "db/fb/Error.h"
#include "servidor/Hub.h"
#include "servidor/ServidorProceso.h"
#include "support/AjustesServidorPrueba.h"
#include "support/Consultas.h"

using namespace vx;
using namespace vx::pruebas;
using namespace std::chrono_literals;

namespace {

constexpr const char* kDuplicada = "ya tiene una sesión abierta en el servidor";

// The branch's row at head office is not locked by a session.
bool libre(EmpresaPrueba& oficina, int sucursal) {
    fb::Transaction t(oficina.db(), kEscritura);
    fb::Statement q(t);
    q.setSQL("update orb_sync_sesiones set sucursal_id = sucursal_id where sucursal_id = " + std::to_string(sucursal));
    try {
        q.exec();
    } catch (const fb::Error& e) {
        if (fb::esBloqueo(e)) return false;
        throw;
    }
    t.rollback();
    return true;
}

bool esperaLibre(EmpresaPrueba& oficina, int sucursal) {
    for (int i = 0; i < 3000; ++i) {
        if (libre(oficina, sucursal)) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// What the server answered an announcement it refused.
std::string rechazo(SesionCruda& s) {
    const auto p = s.transporte().leeListaParams();
    return p.empty() ? std::string() : decodificaTexto(p.front());
}

bool completa(Hub& hub, EmpresaPrueba& sucursal, const std::string& puerto) {
    BitacoraMemoria log;
    hub.pasada(sucursal, 1, puerto, &log);
    return log.contiene("Listo.");
}

}  // namespace

TEST(SesionUnica, LaSegundaConexionDeUnaSucursalSeRechazaMientrasLaPrimeraSigue) {
    Hub hub;
    const Secreto acceso = hub.ajustesServidor().passwordAcceso;
    auto primera = std::make_unique<SesionCruda>(hub.puertoServidor());
    ASSERT_EQ(primera->anuncia(Hub::kNorte, "Norte", acceso), "ESTATUS");
    EXPECT_FALSE(libre(hub.oficina, Hub::kNorte)) << "the session's lock lives in head office's database";

    // The branch's worker is told why and ends; it never waits for the session.
    BitacoraMemoria log;
    hub.pasada(hub.norte, 1, {}, &log);
    EXPECT_TRUE(log.contiene(kDuplicada));
    EXPECT_FALSE(log.contiene("Listo."));
    EXPECT_TRUE(hub.logServidor.contiene(kDuplicada));
    EXPECT_TRUE(completa(hub, hub.sur, {})) << "another branch is served meanwhile";

    primera.reset();
    ASSERT_TRUE(esperaLibre(hub.oficina, Hub::kNorte));
    EXPECT_TRUE(completa(hub, hub.norte, {}));
    EXPECT_EQ(en(hub.oficina, "select count(*) from orb_sync_sesiones where sucursal_id = 2 and inicio is not null"), "1")
        << "the session that ended recorded itself";
}

// The second server process holds the branch's session; the first refuses
// the branch until that process is killed, and then serves it.
TEST(SesionUnica, ElCerrojoValeEntreProcesosYSeSueltaCuandoElProcesoMuere) {
    Hub hub;
    const Secreto acceso = hub.ajustesServidor().passwordAcceso;
    estampaOficina(hub.oficina.db());  // the server program checks it
    ServidorProceso otro(hub.ajustesServidor());
    ASSERT_TRUE(otro.escuchando()) << otro.programa().salida();
    SesionCruda enElOtro(otro.puerto());
    ASSERT_EQ(enElOtro.anuncia(Hub::kNorte, "Norte", acceso), "ESTATUS") << otro.programa().salida();

    for (const std::string& puerto : {hub.puertoServidor(), otro.puerto()}) {
        SesionCruda segunda(puerto);
        ASSERT_EQ(segunda.anuncia(Hub::kNorte, "Norte", acceso), "ERROR") << puerto;
        EXPECT_NE(rechazo(segunda).find(kDuplicada), std::string::npos) << puerto;
    }

    otro.programa().senal(SIGKILL);
    otro.programa().espera(30s);
    ASSERT_TRUE(esperaLibre(hub.oficina, Hub::kNorte)) << "the database let the dead process's lock go";
    EXPECT_TRUE(completa(hub, hub.norte, {}));
}
