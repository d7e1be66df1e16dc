// The queue and log purge: the days settings with their bounds, the rule
// that only acknowledged rows go, lock conflicts, and the log files by date.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "core/FechaHora.h"
#include "db/Proceso.h"
#include "services/PurgeSyncCliente.h"
#include "support/Consultas.h"
#include "support/Enlace.h"
#include "support/SucursalPrueba.h"

using namespace vx;
using pruebas::BitacoraMemoria;
using pruebas::ejecuta;
using pruebas::filas;

namespace {

bool dijo(const std::vector<std::string>& lineas, const std::string& parte) {
    for (const auto& l : lineas)
        if (l.find(parte) != std::string::npos) return true;
    return false;
}

class Purga : public ::testing::Test {
protected:
    Purga() {
        const auto& s = pruebas::ServidorPruebas::actual();
        fijaUsuarioReplica({s.usuario, Secreto(s.password)});
    }

    // Queues a row of `tabla` (ids from 700000 on, in call order) that is
    // `dias` days old; returns its mark.
    long long encola(int tabla, int dias) {
        const std::string id = std::to_string(700000 + ++filasEncoladas_);
        ejecuta(sucursal_.db(), "insert into orb_sync_id (tabla_id, id, d_tipo) values (" + std::to_string(tabla) + ", " +
                                    id + ", 'U')");
        ejecuta(sucursal_.db(), "update orb_sync_id set f_sync = current_date - " + std::to_string(dias) +
                                    " where id = " + id + " and tabla_id = " + std::to_string(tabla));
        return std::stoll(filas(sucursal_.db(), "select vexlor_orden from orb_sync_id where id = " + id));
    }
    void marca(int sucursal, int tabla, long long hasta) {
        ejecuta(sucursal_.db(), "update or insert into orb_sync_tmax (sucursal_id, tabla_id, max_vexlor) values (" +
                                    std::to_string(sucursal) + ", " + std::to_string(tabla) + ", " +
                                    std::to_string(hasta) + ")");
    }
    // A branch of ORB_SYNC_SUCURSALES with its status.
    void sucursal(const std::string& id, const std::string& estatus) {
        ejecuta(sucursal_.db(), "insert into orb_sync_sucursales (sucursal_id, nombre, estatus, tipo) values (" + id +
                                    ", 'Sucursal " + id + "', '" + estatus + "', 'S')");
    }
    // The ids (less 700000) of the test's rows still queued.
    std::string quedan() {
        return filas(sucursal_.db(), "select id - 700000 from orb_sync_id where id > 700000 order by id");
    }
    std::vector<std::string> corre() {
        BitacoraMemoria log;
        TPurgeSync(sucursal_.ruta(), &log, carpetaLogs_.ruta()).Execute();
        return log.lineas();
    }

    pruebas::SucursalPrueba sucursal_;
    pruebas::CarpetaTemporal carpetaLogs_;
    int filasEncoladas_ = 0;
};

}  // namespace

TEST_F(Purga, LosDiasDeLaColaSeAcotanYLosValoresInvalidosUsanElDefecto) {
    struct Caso {
        const char* valor;  // null: no setting
        const char* quedan;
        const char* linea;
    };
    // Rows 1 to 6 are 9, 11, 20, 22, 89 and 91 days old.
    const Caso casos[] = {
        {"5", "1", "Se depuraron 5 registros de la cola de replicación"},
        {"200", "1;2;3;4;5", "Se depuró un registro de la cola de replicación"},
        {nullptr, "1;2;3", "Se depuraron 3 registros de la cola de replicación"},
        {"", "1;2;3", "Se depuraron 3 registros de la cola de replicación"},
        {"30; delete from orb_sync_tmax", "1;2;3", "<> El ajuste dias_cola_replicación no es un número entero"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor ? c.valor : "(sin ajuste)");
        ejecuta(sucursal_.db(), "delete from orb_sync_id where id > 700000");
        filasEncoladas_ = 0;
        long long ultima = 0;
        for (const int dias : {9, 11, 20, 22, 89, 91}) ultima = encola(1, dias);
        marca(1, 1, ultima);
        if (c.valor) sucursal_.ajuste("dias_cola_replicación", c.valor);
        else sucursal_.quitaAjuste("dias_cola_replicación");

        const auto log = corre();
        EXPECT_EQ(quedan(), c.quedan);
        EXPECT_TRUE(dijo(log, c.linea));
        EXPECT_EQ(filas(sucursal_.db(), "select count(*) from orb_sync_tmax"), "1");
    }
}

// A branch offline for longer than the purge age keeps what the server has
// not acknowledged: a row goes only at or below the lowest mark of its table.
TEST_F(Purga, SoloSeDepuraLoQueTodasLasSucursalesConfirmaron) {
    sucursal_.db().ejecutaDirecto(
            "execute block as declare i integer = 0; begin while (i < 1001) do begin "
            "insert into orb_sync_id (tabla_id, id, d_tipo) values (1, 800000 + :i, 'U'); i = i + 1; end end");
    ejecuta(sucursal_.db(), "update orb_sync_id set f_sync = current_date - 30 where id >= 800000");
    marca(1, 1, std::stoll(filas(sucursal_.db(), "select max(vexlor_orden) from orb_sync_id where id >= 800000")));
    const long long confirmada = encola(2, 30);  // 1: table 2, acknowledged by both branches
    const long long pendiente = encola(2, 30);   // 2: acknowledged by branch 1 only
    encola(2, 30);                               // 3: by neither
    encola(3, 30);                               // 4: a table without marks
    encola(1, 30);                               // 5: above the mark of table 1
    marca(1, 2, pendiente);
    marca(5, 2, confirmada);
    sucursal("5", "A");

    const auto log = corre();
    EXPECT_EQ(quedan(), "2;3;4;5");
    EXPECT_EQ(filas(sucursal_.db(), "select count(*) from orb_sync_id where id >= 800000"), "0");
    EXPECT_TRUE(dijo(log, "Se depuraron 1,002 registros de la cola de replicación"));
}

// Only an active branch holds the purge: an inactive branch or one removed
// from ORB_SYNC_SUCURSALES does not, and a table nobody acknowledges goes at
// the age limit unless this database sends it.
TEST_F(Purga, SoloLasSucursalesActivasDetienenLaPurga) {
    sucursal("6", "A");
    sucursal("7", "I");
    struct Caso {
        int tabla;
        const char* envia;  // its ORB_SYNC_TABLAS row's flag; null: no row
        std::vector<std::pair<int, bool>> acuses;  // branch, acknowledged the row
        bool queda;
    };
    const Caso casos[] = {
        {961, "S", {{1, true}, {7, false}}, false},  // the inactive branch 7 is behind
        {962, "S", {{1, true}, {8, false}}, false},  // branch 8 was removed
        {963, "S", {{1, true}, {6, false}}, true},   // the active branch 6 is behind
        {964, "N", {}, false},                       // a table this database does not send
        {9999, nullptr, {}, false},                  // a table outside the catalogue
        {965, "S", {}, true},                        // sent, waiting for its first acknowledgement
    };
    std::string esperadas;
    for (const Caso& c : casos) {
        if (c.envia)
            ejecuta(sucursal_.db(), "update or insert into orb_sync_tablas (id, nombre, envia) values (" +
                                        std::to_string(c.tabla) + ", 'TABLA_" + std::to_string(c.tabla) + "', '" +
                                        c.envia + "')");
        const long long m = encola(c.tabla, 30);
        for (const auto& [suc, acusada] : c.acuses) marca(suc, c.tabla, acusada ? m : m - 1);
        if (c.queda) esperadas += (esperadas.empty() ? "" : ";") + std::to_string(filasEncoladas_);
    }
    const auto log = corre();
    EXPECT_EQ(quedan(), esperadas);
    EXPECT_TRUE(dijo(log, "Se depuraron 4 registros de la cola de replicación"));
    EXPECT_TRUE(dijo(log, "  TABLA_964: 1")) << "each table's count is logged";
    EXPECT_TRUE(dijo(log, "  9999: 1"));
}

TEST_F(Purga, UnBloqueoDejaLaColaComoEstaba) {
    const long long m = encola(1, 30);
    encola(1, 30);
    marca(1, 1, m + 1);
    fb::Transaction otra(sucursal_.db(), pruebas::kEscritura);
    fb::Statement q(otra);
    q.setSQL("update orb_sync_id set d_tipo = 'D' where id = 700002");
    q.exec();

    const auto log = corre();
    otra.rollback();
    EXPECT_TRUE(dijo(log, "No fue posible depurar la cola de replicación porque otros usuarios la están usando"));
    EXPECT_EQ(quedan(), "1;2");
}

TEST_F(Purga, LosArchivosLogSeBorranPorFecha) {
    // Files last written at noon so many days ago (local time).
    auto archivo = [this](const std::string& nombre, int dias) {
        const auto ruta = carpetaLogs_.ruta() / nombre;
        std::ofstream(ruta) << "línea\n";
        const double hoy = std::floor(diaNumero(Reloj::now()));
        const Instante t = deCivil(civilDeDiaNumero(hoy - dias + 0.5));
        std::filesystem::last_write_time(ruta, std::chrono::file_clock::from_sys(t));
    };
    archivo("2000_01_01.log", 25);
    archivo("2000_01_02.log", 26);
    archivo("notas.txt", 200);
    archivo("hoy.log", 0);

    auto log = corre();
    EXPECT_TRUE(dijo(log, "Se eliminó un archivo log."));
    EXPECT_TRUE(std::filesystem::exists(carpetaLogs_.ruta() / "2000_01_01.log"));
    EXPECT_FALSE(std::filesystem::exists(carpetaLogs_.ruta() / "2000_01_02.log"));
    EXPECT_TRUE(std::filesystem::exists(carpetaLogs_.ruta() / "notas.txt"));

    // Nothing old left: the run logs only its first line.
    sucursal_.ajuste("dias_logs", "10");
    archivo("otro.log", 11);
    log = corre();
    EXPECT_TRUE(dijo(log, "Se eliminaron 2 archivos log."));
    log = corre();
    EXPECT_EQ(log, std::vector<std::string>{"Inicia la depuración de la cola de replicación"});
}

TEST_F(Purga, SinBaseDeDatosSoloLoDice) {
    BitacoraMemoria log;
    const std::string ruta = sucursal_.ruta() + ".no-existe";
    TPurgeSync(ruta, &log, carpetaLogs_.ruta()).Execute();
    EXPECT_EQ(log.lineas(), (std::vector<std::string>{"Inicia la depuración de la cola de replicación",
                                                      "No fue posible encontrar la base de datos en el disco: \r\n" +
                                                          ruta}));
}
