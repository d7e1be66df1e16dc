// Two server processes on one head-office database (the second a
// VexlorServidor process on another port), the branches spread between them
// and changing sides every round: every change reaches every database
// exactly once and the marks head office keeps per branch agree with the
// queues.
#include <gtest/gtest.h>

#include "servidor/Hub.h"
#include "servidor/ServidorProceso.h"
#include "support/AjustesServidorPrueba.h"
#include "support/Consultas.h"

using namespace vx;
using namespace vx::pruebas;

namespace {

void inserta(EmpresaPrueba& e, const std::string& nombre) {
    ejecuta(e.db(), "insert into articulos (articulo_id, nombre, estatus) values (-1, '" + nombre + "', 'A')");
}

// The articles made during the test, each with how many times it is there.
std::string cuentas(EmpresaPrueba& e) {
    return en(e, "select nombre, count(*) from articulos where nombre starting with 'Ronda ' group by nombre order by 1");
}

// The mark acknowledged for `sucursal` of articles equals the highest queued one.
std::string marcaReconocida(EmpresaPrueba& e, int sucursal) {
    return en(e, "select max_vexlor from orb_sync_tmax where tabla_id = 1 and sucursal_id = " + std::to_string(sucursal));
}

std::string marcaEncolada(EmpresaPrueba& e) {
    return en(e, "select max(vexlor_orden) from orb_sync_id where tabla_id = 1");
}

}  // namespace

TEST(DosServidores, LasSucursalesRepartidasEntreDosProcesosNoPierdenNiDuplicanNada) {
    Hub hub;
    estampaOficina(hub.oficina.db());  // the server program checks it
    ServidorProceso otro(hub.ajustesServidor());
    ASSERT_TRUE(otro.escuchando()) << otro.programa().salida();
    const std::string puertos[] = {hub.puertoServidor(), otro.puerto()};
    hub.sincroniza();

    constexpr int kRondas = 4;
    for (int r = 0; r < kRondas; ++r) {
        const std::string n = std::to_string(r);
        inserta(hub.oficina, "Ronda " + n + " oficina");
        inserta(hub.norte, "Ronda " + n + " norte");
        inserta(hub.sur, "Ronda " + n + " sur");
        hub.pasada(hub.norte, 2, puertos[r % 2]);
        hub.pasada(hub.sur, 2, puertos[(r + 1) % 2]);
    }
    hub.pasada(hub.norte, 2, puertos[1]);  // what the south sent last reaches the north

    const std::string esperado = cuentas(hub.oficina);
    for (int r = 0; r < kRondas; ++r)
        for (const char* quien : {"oficina", "norte", "sur"})
            EXPECT_NE((esperado + ";").find("Ronda " + std::to_string(r) + " " + quien + ",1;"), std::string::npos)
                << quien << " " << r << "\n" << esperado;
    EXPECT_EQ(cuentas(hub.norte), esperado);
    EXPECT_EQ(cuentas(hub.sur), esperado);
    for (const int s : {Hub::kNorte, Hub::kSur}) EXPECT_EQ(marcaReconocida(hub.oficina, s), marcaEncolada(hub.oficina)) << s;
    EXPECT_EQ(marcaReconocida(hub.norte, Hub::kNorte), marcaEncolada(hub.norte));
    EXPECT_EQ(marcaReconocida(hub.sur, Hub::kSur), marcaEncolada(hub.sur));
}
