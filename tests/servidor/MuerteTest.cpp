// The branch program killed (SIGKILL) while it applies what head office
// sends: its database stays consistent and the next run completes the pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "db/ArchivoAjustes.h"
#include "servidor/MuerteSucursal.h"
#include "servidor/ServidorVexlor.h"
#include "support/AjustesServidorPrueba.h"
#include "support/Consultas.h"
#include "support/Enlace.h"
#include "support/SucursalPrueba.h"
#include "support/TicketPrueba.h"
#include "support/UsuarioPrueba.h"

using namespace vx;
using namespace vx::pruebas;

namespace {

constexpr int kArticulos = 20000;
constexpr const char* kAcceso = "acceso de la prueba";

int numero(fb::Database& db, const std::string& sql) { return std::stoi(filas(db, sql)); }

int masivos(fb::Database& db) { return numero(db, "select count(*) from articulos where nombre starting with 'Masivo '"); }

int repetidos(fb::Database& db) {
    return numero(db, "select count(*) from (select nombre from articulos group by nombre having count(*) > 1)");
}

}  // namespace

// The branch program against the server in this process: killed once
// after `aplicados` first moves (then `trasMuerte` checks what it left), and
// run again until `aplicados` reaches `total`.
class Muerte : public ::testing::Test {
protected:
    void SetUp() override {
        ArchivoAjustes ini;
        ini.lee();
        ini.fijaReplica(replica.nombre(), replica.usuario().password);
        ini.escribe();
        ejecuta(oficina.db(), "insert into orb_sync_sucursales (sucursal_id, nombre, estatus) values (1, 'Matriz', 'A')");
        servidor.inicia();
        apuntaAlServidor(sucursal, servidor.puerto(), kAcceso);
    }

    void TearDown() override { servidor.detiene(); }

    void mataYReanuda(const std::function<int()>& aplicados, int total, const std::function<void()>& trasMuerte) {
        pruebas::mataYReanuda(sucursal, aplicados, total, trasMuerte);
    }

    SucursalPrueba sucursal;
    UsuarioReplicaPrueba replica{sucursal.db()};
    EmpresaPrueba oficina{NivelEmpresa::Captura, 1};
    BitacoraMemoria log;
    servidor::ServidorVexlor servidor{ajustesServidorPrueba(oficina.ruta(), kAcceso), log};
};

TEST_F(Muerte, LaSucursalMuertaAMitadDeAplicarTerminaEnLaSiguienteCorrida) {
    {
        fb::Transaction t(oficina.db(), kEscritura);
        fb::Statement q(t, "qMasivo", {.revisaParametros = false});  // a PSQL body
        q.setSQL("execute block as declare i integer = 0; begin while (i < " + std::to_string(kArticulos) +
                 ") do begin insert into articulos (articulo_id, nombre, estatus)"
                 " values (-1, 'Masivo ' || :i, 'A'); i = i + 1; end end");
        q.exec();
        t.commit();
    }
    const auto sinRepetidos = [&] {
        EXPECT_EQ(repetidos(sucursal.db()), 0);
        EXPECT_LE(masivos(sucursal.db()), kArticulos);
    };
    mataYReanuda([&] { return masivos(sucursal.db()); }, kArticulos, sinRepetidos);
    sinRepetidos();
}

// Killed while it applies head office's tickets: each ticket is whole or
// absent, and the next run brings the rest, none twice.
TEST_F(Muerte, LaSucursalMuertaAMitadDeLosTicketsNoPierdeNiDuplica) {
    constexpr int kTickets = 40;
    preparaCatalogosTicket(sucursal.db());
    for (int i = 1; i <= kTickets; ++i) {
        TicketPrueba t;
        char folio[16];
        std::snprintf(folio, sizeof folio, "K%08d", i);
        t.folio = folio;
        t.folioFiscal = i;
        haceTicket(oficina.db(), t);
    }
    fb::Database& db = sucursal.db();
    const auto tickets = [&] { return numero(db, "select count(*) from doctos_pv where folio starting with 'K'"); };
    // Each ticket there once, with its three lines and its one regenerated inventory exit.
    const auto enteros = [&] {
        EXPECT_EQ(numero(db, "select count(*) from (select folio from doctos_pv group by tipo_docto, folio"
                             " having count(*) > 1)"),
                  0);
        EXPECT_EQ(numero(db, "select count(*) from doctos_pv p where p.folio starting with 'K' and"
                             " (select count(*) from doctos_pv_det d where d.docto_pv_id = p.docto_pv_id) <> 3"),
                  0);
        EXPECT_EQ(numero(db, "select count(*) from doctos_in where folio starting with 'K'"), tickets());
    };
    mataYReanuda(tickets, kTickets, enteros);
    enteros();
}
