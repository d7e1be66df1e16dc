// The branch programs killed (SIGKILL) in the middle of each flow of
// transfers and requisitions, and run again: Norte sending its transfers,
// Sur receiving them, Sur sending its receptions and clarifications, Norte
// receiving those; Sur sending its requisitions and Norte receiving them.
// Every transfer and requisition arrives once and whole, no status goes
// back and no inventory document is made twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "db/ArchivoAjustes.h"
#include "servidor/MuerteSucursal.h"
#include "servidor/ServidorVexlor.h"
#include "support/AjustesServidorPrueba.h"
#include "support/Consultas.h"
#include "support/Enlace.h"
#include "support/SucursalPrueba.h"
#include "support/TicketPrueba.h"
#include "support/TraspasoPrueba.h"
#include "support/UsuarioPrueba.h"

using namespace vx;
using namespace vx::pruebas;

namespace {

// The same branch numbers also appear as literals inside the SQL below (values (2, 'Norte'),
// sucursal_id 3, origen 3 and destino 2), so changing them means changing those strings too.
constexpr int kNorte = 2, kSur = 3;
// Loops run from 1 to kCuantos inclusive, so folios go T00000001..T00000030 and
// Q00000001..Q00000030; expected counts compare against kCuantos, or 2 * kCuantos where finished
// statuses and clarifications are added together.
constexpr int kCuantos = 30;
constexpr const char* kAcceso = "acceso de la prueba";

// Only for queries that yield one integer; std::stoi throws std::invalid_argument when the text
// doesn't start with a number.
int numero(fb::Database& db, const std::string& sql) { return std::stoi(filas(db, sql)); }

// The series letter followed by i padded with zeros to eight digits, e.g. ('T', 7) gives
// "T00000007".
std::string folio(char serie, int i) {
    char f[16];
    std::snprintf(f, sizeof f, "%c%08d", serie, i);
    return f;
}

// The same kAcceso is passed to apuntaAlServidor in SetUp, so the branches present the password
// this server expects.
servidor::AjustesServidor ajustes(const std::string& ruta) {
    auto a = ajustesServidorPrueba(ruta, kAcceso);
    a.opciones = {"ConfirmarTCP:S", "UsarAlm:N"};
    return a;
}

// Each transfer once with its three lines, each inventory document once.
void unaVez(fb::Database& db) {
    // Grouping by origen and folio and keeping groups with more than one row counts the duplicated
    // keys; zero means no transfer was copied twice.
    EXPECT_EQ(numero(db, "select count(*) from (select 1 uno from orb_traspasos group by origen, folio having count(*) > 1)"), 0);
    // A transfer with fewer or more than three detail lines both count here, so a half-applied or
    // repeated detail fails.
    EXPECT_EQ(numero(db, "select count(*) from orb_traspasos t where (select count(*) from orb_traspasos_det d"
                         " where d.orb_trasp_id = t.orb_trasp_id) <> 3"),
              0);
    // A transfer may have one inventory document per nature (an exit at Norte and an entry at
    // Sur), but no folio may have the same nature twice.
    EXPECT_EQ(numero(db, "select count(*) from (select 1 uno from doctos_in where folio starting with 'T'"
                         " group by folio, naturaleza_concepto having count(*) > 1)"),
              0);
}

// Each requisition once with its line.
void requerimientosUnaVez(fb::Database& db) {
    EXPECT_EQ(numero(db, "select count(*) from (select 1 uno from orb_requerimientos group by origen, folio"
                         " having count(*) > 1)"),
              0);
    // As with transfers, a requisition with no line or with a repeated line both make this count
    // nonzero.
    EXPECT_EQ(numero(db, "select count(*) from orb_requerimientos r where (select count(*) from"
                         " orb_requerimientos_det d where d.orb_req_id = r.orb_req_id) <> 1"),
              0);
}

class MuerteTraspasos : public ::testing::Test {
protected:
    // Each branch's settings file gets the replica user before anything starts, and both branches
    // are registered as active at head office before the server starts; apuntaAlServidor needs
    // servidor.puerto(), which is known only after inicia().
    void SetUp() override {
        for (SucursalPrueba* s : {&norte, &sur}) {
            ArchivoAjustes ini(s->datos() / ArchivoAjustes::kNombre);
            ini.lee();
            ini.fijaReplica(replica.nombre(), replica.usuario().password);
            ini.escribe();
        }
        ejecuta(sur.db(), std::string("grant ") + kRolErp + " to " + replica.nombre());
        for (fb::Database* db : {&oficina.db(), &norte.db(), &sur.db()}) preparaCatalogosTicket(*db);
        ejecuta(oficina.db(), "insert into orb_sync_sucursales (sucursal_id, nombre, estatus) values (2, 'Norte', 'A')");
        ejecuta(oficina.db(), "insert into orb_sync_sucursales (sucursal_id, nombre, estatus) values (3, 'Sur', 'A')");
        servidor.inicia();
        apuntaAlServidor(norte, servidor.puerto(), kAcceso);
        apuntaAlServidor(sur, servidor.puerto(), kAcceso);
    }

    void TearDown() override { servidor.detiene(); }

    // Members are built in declaration order: replica reads norte.db(), so norte must come before
    // it, and servidor takes oficina.ruta() and log, so it comes last.
    SucursalPrueba norte{kNorte, "Norte", 1};
    SucursalPrueba sur{kSur, "Sur", 2};
    UsuarioReplicaPrueba replica{norte.db()};
    EmpresaPrueba oficina{NivelEmpresa::Captura, 0};
    BitacoraMemoria log;
    servidor::ServidorVexlor servidor{ajustes(oficina.ruta()), log};
};

}  // namespace

TEST_F(MuerteTraspasos, CadaTraspasoLlegaUnaVezAunqueLaSucursalMuera) {
    for (int i = 1; i <= kCuantos; ++i) {
        TraspasoPrueba t;
        t.folio = folio('T', i);
        t.origen = kNorte;
        t.destino = kSur;
        haceTraspaso(norte.db(), t);
    }
    // Counts every transfer row in the given database; it serves as the progress measure that
    // mataYReanuda waits to see reach kCuantos.
    const auto traspasos = [&](fb::Database& db) { return numero(db, "select count(*) from orb_traspasos"); };
    // Norte killed while it sends them: at Norte each is at least sent.
    mataYReanuda(norte, [&] { return traspasos(oficina.db()); }, kCuantos, [&] { unaVez(oficina.db()); });
    // Checked once more after the last run, since the check passed to mataYReanuda runs only
    // between kills.
    unaVez(oficina.db());

    // Sur killed while it receives them: each waits there to be received.
    mataYReanuda(sur, [&] { return traspasos(sur.db()); }, kCuantos, [&] { unaVez(sur.db()); });
    unaVez(sur.db());
    // At Sur every transfer has arrived as tipo 'E' with estatus 'P', waiting to be received.
    EXPECT_EQ(numero(sur.db(), "select count(*) from orb_traspasos where tipo = 'E' and estatus = 'P'"), kCuantos);

    // Sur receives each one nail short and says so; killed while it sends
    // that, then Norte killed while it receives it.
    for (int i = 1; i <= kCuantos; ++i) {
        // Each transfer is received one unit short of "Clavos de pruebas", which leaves one detail
        // line per transfer with recibido = cantidad - 1.
        recibeTraspaso(sur.db(), kNorte, folio('T', i), {{"Clavos de pruebas", 1}});
        // One clarification per transfer, tied to it by a subquery on the folio; sucursal_id 3 is
        // kSur.
        ejecuta(sur.db(), "insert into orb_traspasos_aclaracion (orb_trasp_id, u_alta, f_alta, nota, estatus, sucursal_id)"
                          " select orb_trasp_id, 'RECIBE', '2024-03-02 12:00:00', 'Falta un clavo', 'A', 3"
                          " from orb_traspasos where folio = '" + folio('T', i) + "'");
    }
    // Finished transfers plus clarifications: when all 30 are in 'F' and each has its single
    // clarification, the total is 2 * kCuantos = 60.
    const auto confirmados = [&](fb::Database& db) {
        return numero(db, "select count(*) from orb_traspasos where estatus = 'F'") +
               numero(db, "select count(*) from orb_traspasos_aclaracion");
    };
    // A status other than 'E' or 'F' would mean one went back; more than kCuantos clarifications
    // would mean one arrived twice.
    const auto nadaAtras = [&](fb::Database& db) {
        EXPECT_EQ(numero(db, "select count(*) from orb_traspasos where estatus not in ('E', 'F')"), 0);
        EXPECT_LE(numero(db, "select count(*) from orb_traspasos_aclaracion"), kCuantos);
        unaVez(db);
    };
    // Sur is killed while it sends receptions and clarifications, with progress measured at head
    // office.
    mataYReanuda(sur, [&] { return confirmados(oficina.db()); }, 2 * kCuantos, [&] { unaVez(oficina.db()); });
    // Norte is killed while it receives them; between kills no status may go back and nothing may
    // be duplicated.
    mataYReanuda(norte, [&] { return confirmados(norte.db()); }, 2 * kCuantos, [&] { nadaAtras(norte.db()); });
    nadaAtras(norte.db());
    for (int i = 1; i <= kCuantos; ++i) {
        const std::string f = folio('T', i);
        // Norte's exit and Sur's entry for the same folio differ by one unit (35 against 34), the
        // nail Sur reported short.
        EXPECT_EQ(unidadesInventario(norte.db(), kNorte, f), "S:35") << f;
        EXPECT_EQ(unidadesInventario(sur.db(), kNorte, f), "E:34") << f;
    }
    // Exactly one detail line per transfer carries the shortfall, so the receptions reached Norte
    // once each.
    EXPECT_EQ(numero(norte.db(), "select count(*) from orb_traspasos_det where recibido = cantidad - 1"), kCuantos);
    // All three databases end with every transfer finished.
    for (fb::Database* db : {&oficina.db(), &norte.db(), &sur.db()})
        EXPECT_EQ(numero(*db, "select count(*) from orb_traspasos where estatus = 'F'"), kCuantos);
}

TEST_F(MuerteTraspasos, CadaRequerimientoLlegaUnaVezAunqueLaSucursalMuera) {
    for (int i = 1; i <= kCuantos; ++i) {
        const std::string f = folio('Q', i);
        // Requisitions are made at Sur (origen 3) for Norte (destino 2), with both estatus and
        // estatus_doc at 'P'.
        ejecuta(sur.db(), "insert into orb_requerimientos (origen, destino, folio, estatus, estatus_doc, fecha, tipo)"
                          " values (3, 2, '" + f + "', 'P', 'P', '2024-03-01', 'S')");
        // The cross join with articulos, filtered by folio and article name, gives each
        // requisition a single line of 30 units.
        ejecuta(sur.db(), "insert into orb_requerimientos_det (orb_req_id, partida, articulo_id, solicitado, costo)"
                          " select r.orb_req_id, 1, a.articulo_id, 30, 1 from orb_requerimientos r, articulos a"
                          " where r.folio = '" + f + "' and a.nombre = 'Clavos de pruebas'");
    }
    const auto requerimientos = [&](fb::Database& db) { return numero(db, "select count(*) from orb_requerimientos"); };
    // The first leg runs from Sur to head office, then the next one from head office to Norte,
    // with a kill at each end.
    mataYReanuda(sur, [&] { return requerimientos(oficina.db()); }, kCuantos, [&] { requerimientosUnaVez(oficina.db()); });
    requerimientosUnaVez(oficina.db());
    mataYReanuda(norte, [&] { return requerimientos(norte.db()); }, kCuantos, [&] { requerimientosUnaVez(norte.db()); });
    requerimientosUnaVez(norte.db());

    // Norte serves them; killed while it sends that, Sur killed while it receives it.
    ejecuta(norte.db(), "update orb_requerimientos set estatus_doc = 'S'");
    // Progress for the return trip: the number of requisitions whose document is already served.
    const auto surtidos = [&](fb::Database& db) {
        return numero(db, "select count(*) from orb_requerimientos where estatus_doc = 'S'");
    };
    // estatus_doc may only be 'P' or 'S'; anything else means an update arrived out of order or
    // was invented.
    const auto nadaAtras = [&](fb::Database& db) {
        EXPECT_EQ(numero(db, "select count(*) from orb_requerimientos where estatus_doc not in ('P', 'S')"), 0);
        requerimientosUnaVez(db);
    };
    mataYReanuda(norte, [&] { return surtidos(oficina.db()); }, kCuantos, [&] { nadaAtras(oficina.db()); });
    mataYReanuda(sur, [&] { return surtidos(sur.db()); }, kCuantos, [&] { nadaAtras(sur.db()); });
    nadaAtras(sur.db());
    // estatus 'E' on all of them at Sur means the sent status held while the served status came
    // back.
    EXPECT_EQ(numero(sur.db(), "select count(*) from orb_requerimientos where estatus = 'E'"), kCuantos)
        << "sent, and served: never back";
}
