/*
 * Tests how an engine answers the server's catalogue requests, with no thread: EnviaCatalogo
 * writes its dataset onto the branch end of a real connection, then the test reads it from the
 * server end in the same thread. The fixture registers three catalogue tables by id, and every
 * request names an id, a table and a third parameter. The tests check which requests return
 * changes, complete copies or rows by key. They also check that refused requests only write a log
 * line and put nothing on the wire.
 */
#include <gtest/gtest.h>

#include "core/EncdDecd_Vexlor.h"
#include "engine/MotorPrueba.h"
#include "link/Transport.h"

using namespace vx;
using namespace std::chrono_literals;
using vx::pruebas::kSucursalPrueba;
using vx::pruebas::MotorPrueba;
using vx::pruebas::ParConexion;

namespace {

// The engine answers on one end of a real TCP connection; the test reads the
// other end as the server does.
struct EnvioPrueba {
    MotorPrueba m;
    ParConexion par;
    // The engine writes on the client end; the test reads the server end as the server would.
    TTransport sucursal{par.cliente};
    TTransport servidor{*par.servidor};
    EnvioPrueba() {
        sucursal.fThisLog = &m.log;
        servidor.fThisLog = &m.log;
        // A request that sends nothing fails on this timeout instead of blocking forever.
        servidor.tiempos.recepcion = 10s;
        m.sql->eTsp = &sucursal;
        // These id-to-table pairs decide validity: a request must name a table under the id it is
        // registered with.
        m.catalogo(1, "ARTICULOS");
        m.catalogo(11, "CLIENTES");
        m.catalogo(33, "CLAVES_ARTICULOS");
    }
    // What the server receives for "ENVIA" with these parameters.
    std::unique_ptr<TablaMemoria> pide(const std::vector<std::string>& prm) {
        // The answer is written completely before it is read, on the same thread.
        m.sql->EnviaCatalogo(kSucursalPrueba, prm);
        auto datos = std::make_unique<TablaMemoria>("datos");
        servidor.recibeDataSet(*datos, true, false);
        return datos;
    }
    // The values of a column of what arrived.
    std::vector<std::string> pideColumna(const std::vector<std::string>& prm, const std::string& nombre) {
        auto t = pide(prm);
        std::vector<std::string> r;
        // An inactive table means nothing usable came, and it gives an empty list rather than a
        // read of a closed table.
        if (!t->activa()) return r;
        for (t->primero(); !t->eof(); t->siguiente()) r.push_back(t->campo(nombre).asString());
        return r;
    }
};

}  // namespace

TEST(EnvioCatalogo, CambiosCopiaCompletaYPorLlave) {
    EnvioPrueba e;
    const int pala = e.m.articulo("Pala");
    e.m.articulo("Rastrillo");
    e.m.ejecuta("insert into claves_articulos (clave_articulo_id, clave_articulo, articulo_id) values (-1, 'PAL-1', " +
                std::to_string(pala) + ")");
    // Only Pala is queued, so the changes request returns Pala alone while the complete copy
    // returns both.
    e.m.encola(1, pala, 'U');

    EXPECT_EQ(e.pideColumna({"1", "ARTICULOS", "0"}, "NOMBRE"), std::vector<std::string>{"Pala"});
    EXPECT_TRUE(e.m.log.contiene("Enviando: ARTICULOS"));

    EXPECT_EQ(e.pideColumna({"1", "ARTICULOS", "1"}, "NOMBRE"), (std::vector<std::string>{"Pala", "Rastrillo"}));
    EXPECT_TRUE(e.m.log.contiene("Enviando: ARTICULOS (Completo)"));

    // With id "0" the third parameter carries the encoded key values, and the reference travels as
    // the article's name.
    EXPECT_EQ(e.pideColumna({"0", "CLAVES_ARTICULOS", codificaTexto("PAL-1")}, "ARTICULO_ID_1"),
              std::vector<std::string>{"Pala"});
    // A key request needs its key values. Without them the log records the mismatch and the table
    // arrives inactive.
    EXPECT_FALSE(e.pide({"0", "CLAVES_ARTICULOS"})->activa()) << "no key values, no rows";
    EXPECT_TRUE(e.m.log.contiene("Los parámetros no son equivalentes: CLAVES_ARTICULOS"));
}

// Only replicated tables are read for the server; a refused request sends
// nothing, so the next dataset on the wire is the next valid request's.
TEST(EnvioCatalogo, TablasFueraDelCatalogoSeRechazan) {
    EnvioPrueba e;
    e.m.ejecuta("create view prueba_vista as select * from orb_registro");
    e.m.catalogo(950, "PRUEBA_VISTA");
    struct Caso {
        std::vector<std::string> prm;
        const char* linea;
    };
    // Each case fails a different check: an id and a table that do not match or are not
    // catalogued, a catalogued view, a name with quotes and statement text, a non-numeric id, an
    // unregistered id, an overlong name and an empty list. Only the first line of each expected
    // message is compared.
    const Caso casos[] = {
        {{"5", "ORB_REGISTRO", "1"}, "<> El servidor pidió una tabla que no se replica: [ORB_REGISTRO]"},
        {{"0", "RDB$DATABASE", "x"}, "<> El servidor pidió una tabla que no se replica: [RDB$DATABASE]"},
        {{"11", "ARTICULOS", "1"}, "<> El servidor pidió una tabla que no se replica: [ARTICULOS]"},
        // A catalogued view exists but is never served as a table.
        {{"950", "PRUEBA_VISTA", "1"}, "<> El servidor pidió una tabla que no se replica: [PRUEBA_VISTA]"},
        {{"1", "ARTICULOS\" a; delete from orb_registro; --", "1"}, "No existe la tabla: [ARTICULOS\" a;"},
        {{"1x", "ARTICULOS", "1"}, "<> Solicitud de tabla inválida del servidor"},
        {{"991", "ARTICULOS", "1"}, "<> Solicitud de tabla inválida del servidor"},
        {{"1", std::string(5000, 'A'), "1"}, "<> Solicitud de tabla inválida del servidor"},
        {{}, "<> Solicitud de tabla inválida del servidor"},
    };
    for (const Caso& c : casos) {
        e.m.sql->EnviaCatalogo(kSucursalPrueba, c.prm);
        const auto lineas = e.m.log.lineas();
        ASSERT_FALSE(lineas.empty());
        // rfind with position 0 matches only at the start, so the last log line must begin with
        // the expected text.
        EXPECT_EQ(lineas.back().rfind(c.linea, 0), 0u) << lineas.back();
    }
    // After every refusal, a valid request still reads exactly its own rows, which shows the
    // refusals wrote nothing to the connection.
    e.m.cliente("Ferretería Centro");
    EXPECT_EQ(e.pideColumna({"11", "CLIENTES", "1"}, "NOMBRE"),
              (std::vector<std::string>{"PÚBLICO EN GENERAL", "Ferretería Centro"}));
}
