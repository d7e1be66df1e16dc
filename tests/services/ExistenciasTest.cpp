// The stock calculation: what it writes and queues, what it logs per
// warehouse, and that a failed run leaves totals and queue as they were.
#include <gtest/gtest.h>

#include "db/Proceso.h"
#include "services/CalcExistCliente.h"
#include "support/Consultas.h"
#include "support/Enlace.h"
#include "support/SucursalPrueba.h"

using namespace vx;
using pruebas::BitacoraMemoria;
using pruebas::ejecuta;
using pruebas::filas;

namespace {

// Each test gets its own SucursalPrueba database and two stockable articles, 500001 and 500002,
// that have no stock rows yet.
class Existencias : public ::testing::Test {
protected:
    // The replication user and the company path are set before any run. The two inserted articles
    // are why the first calculation in a test reports 2 updated.
    Existencias() {
        const auto& s = pruebas::ServidorPruebas::actual();
        fijaUsuarioReplica({s.usuario, Secreto(s.password)});
        fijaRutaEmpresa(sucursal_.ruta());
        for (const char* id : {"500001", "500002"})
            ejecuta(db(), std::string("insert into articulos (articulo_id, nombre, es_almacenable) values (") + id +
                              ", 'Artículo " + id + "', 'S')");
    }
    fb::Database& db() { return sucursal_.db(); }
    // Runs one stock calculation with an in-memory log and returns the lines it wrote. An empty
    // vector means the run found nothing to change.
    std::vector<std::string> corre() {
        BitacoraMemoria log;
        TCalcExistencias(&log).Execute();
        return log.lineas();
    }
    // Posts an entry ('E') of `unidades` units of articulo_ into warehouse `almacen` through
    // afecta_saldos_in. The other arguments are the same on every call.
    void entrada(const std::string& almacen, const char* unidades) {
        ejecuta(db(), "execute procedure afecta_saldos_in " + articulo_ + ", " + almacen + ", current_date, 'E', " +
                          unidades + ", 10, 1");
    }
    // Counts the queue rows of table 1004. These are the rows the calculation adds to ORB_SYNC_ID.
    std::string encoladas() { return filas(db(), "select count(*) from orb_sync_id where tabla_id = 1004"); }

    pruebas::SucursalPrueba sucursal_;
    const std::string articulo_ = "500001";
};

}  // namespace

// First run: both articles are new, so two rows are queued. Second run: nothing changed, so there
// are no lines and still 2 rows. After an entry of 4, only articulo_ is rewritten and queued,
// raising the count by one.
TEST_F(Existencias, SoloSeEncolaLoQueCambio) {
    EXPECT_EQ(corre(), std::vector<std::string>{"\r\nExistencias actualizadas: 2 en Almacén general"});
    EXPECT_EQ(encoladas(), "2");

    EXPECT_EQ(corre(), std::vector<std::string>{});
    EXPECT_EQ(encoladas(), "2");

    entrada(sucursal_.almacen(), "4");
    EXPECT_EQ(corre(), std::vector<std::string>{"\r\nExistencias actualizadas: 1 en Almacén general"});
    // The newest queued row carries the article as id and 1 as id2.
    EXPECT_EQ(filas(db(), "select first 1 id, id2 from orb_sync_id where tabla_id = 1004 order by orb_sync_id desc"),
              articulo_ + ",1");
    EXPECT_EQ(filas(db(), "select existencia from orb_existencias where articulo_id = " + articulo_), "4");
}

TEST_F(Existencias, UnaLineaPorAlmacenConCambios) {
    ejecuta(db(), "insert into almacenes (almacen_id, nombre, nombre_abrev, es_predet) values (9001, 'Bodega Norte',"
                  " 'NTE', 'N')");
    ejecuta(db(), "insert into orb_sync_sucursales (sucursal_id, nombre, estatus, tipo, almacen_id) values (2, 'Norte',"
                  " 'A', 'L', 9001)");
    // This baseline run absorbs the two new articles, so the next run counts only the two entries.
    corre();
    entrada(sucursal_.almacen(), "1");
    entrada("9001", "2");
    // One line per warehouse with a change, in this order.
    EXPECT_EQ(corre(), (std::vector<std::string>{"\r\nExistencias actualizadas: 1 en Almacén general",
                                                 "\r\nExistencias actualizadas: 1 en Bodega Norte"}));
}

TEST_F(Existencias, UnErrorNoEscribeNiEncolaNada) {
    corre();
    entrada(sucursal_.almacen(), "3");
    const std::string antes = encoladas();
    // The uncommitted update in another write transaction holds a lock on the article's stock row
    // for the calculation's whole run.
    fb::Transaction otra(db(), pruebas::kEscritura);
    fb::Statement q(otra);
    q.setSQL("update orb_existencias set f_actualiza = current_timestamp where articulo_id = " + articulo_);
    q.exec();

    const auto lineas = corre();
    // The rollback comes only after corre returns, so the lock lasts through the run.
    otra.rollback();
    ASSERT_EQ(lineas.size(), 1u);
    // rfind with position 0 tests that the line starts with the error prefix.
    EXPECT_EQ(lineas[0].rfind("Error al calcular las existencias: ", 0), 0u) << lineas[0];
    EXPECT_EQ(encoladas(), antes);
    // Stock stays 0 although 3 units were entered: the failed run wrote nothing.
    EXPECT_EQ(filas(db(), "select existencia from orb_existencias where articulo_id = " + articulo_), "0");
}
