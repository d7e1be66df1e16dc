/*
 * Runs a Firebird result set or an in-memory table across a connected socket pair with TTransport,
 * one end sending and the other receiving, and checks what lands in a TablaMemoria. Sender and
 * receiver run on separate threads or async tasks, because each side blocks on the other's lines
 * and confirmations; some tests drive one end raw through the socket to see the wire itself. The
 * Datos fixture creates a scratch database with a table holding every column type and a
 * change-queue table, plus one transaction that the test's statements share. Malformed input must
 * drop the link, while a bad value inside a dataset that arrived whole fails only that table.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "core/Compresion.h"
#include "db/fb/Sentencia.h"
#include "link/CodificadorDatos.h"
#include "link/Transport.h"
#include "support/Enlace.h"
#include "support/ServidorPruebas.h"

using namespace vx;
using namespace std::chrono_literals;
using vx::pruebas::BaseTemporal;
using vx::pruebas::BitacoraMemoria;
using vx::pruebas::bloqueDatos;
using vx::pruebas::ParConexion;

namespace {

// Both ends write to one in-memory log that tests search, and the 10 s receive time bounds any
// read that waits for data that never comes.
struct Enlace {
    ParConexion par;
    TTransport emisor{par.cliente};
    TTransport receptor{*par.servidor};
    BitacoraMemoria log;
    Enlace() {
        emisor.fThisLog = &log;
        receptor.fThisLog = &log;
        emisor.tiempos.recepcion = 10s;
        receptor.tiempos.recepcion = 10s;
    }
};

// With 'nowait', a lock conflict fails at once instead of blocking, which is why the slow-query
// test opens its own 'wait' transaction.
const std::vector<std::string> kTransaccion = {"write", "nowait", "read_committed", "rec_version"};

class Datos : public ::testing::Test {
protected:
    void SetUp() override {
        base_.ejecuta(
            "create table art (id integer not null primary key, s smallint, n92 numeric(9,2), b bigint,"
            " d double precision, fecha date, hora time, ts timestamp, c char(6), v varchar(30),"
            " bt blob sub_type 1, bb blob sub_type 0, lg boolean, orb_sync_id integer, orb_origen integer);"
            "create table cola (orb_sync_id integer, id integer, v varchar(30), orb_origen integer)");
    }
    // Fills only id, v and the two sync columns; every other column of the row stays null.
    void inserta(int id, const std::string& v, int syncId = 0, int origen = 0, const char* tabla = "art") {
        fb::Statement q(t_, "ins");
        q.setSQL(std::string("insert into ") + tabla + " (id, v, orb_sync_id, orb_origen) values (:id, :v, :s, :o)");
        q.param("id").setInt(id);
        q.param("v").setString(v);
        q.param("s").setInt(syncId);
        q.param("o").setInt(origen);
        q.exec();
    }
    BaseTemporal base_{"datos"};
    fb::Transaction t_{base_.db(), kTransaccion};
};

}  // namespace

TEST_F(Datos, CadaTipoDeColumnaYNulosIdaYVuelta) {
    std::string binario;
    // All 256 byte values plus a tail of control bytes show that the binary blob passes through
    // with no byte changed or taken as a marker.
    for (int b = 0; b < 256; ++b) binario.push_back(static_cast<char>(b));
    binario += std::string("\x02\x01\x03", 3);
    fb::Statement ins(t_, "ins");
    ins.setSQL("insert into art values (1, -3, 12.34, 9000000000, 0.1, '2026-12-13', '12:00:01',"
               " '2026-12-13 12:00:01', 'ab', :v, :bt, :bb, true, null, null)");
    ins.param("v").setString("ñÁé \x02 fin");
    ins.param("bt").setString("texto ñ");
    ins.param("bb").setBytes(binario);
    ins.exec();
    // Row 2 sets only its id, so every other column must arrive null.
    ins.setSQL("insert into art (id) values (2)");
    ins.exec();
    fb::Statement q(t_, "sel");
    q.setSQL("select * from art order by id");

    Enlace e;
    // The send runs on its own thread because the receive blocks until the sender finishes; the
    // sender reports two rows sent.
    std::thread envio([&] { EXPECT_EQ(e.emisor.enviaQuery(&q, 0, 0, false), 2u); });
    TablaMemoria tabla("ART");
    e.receptor.recibeDataSet(tabla, true, false);
    envio.join();

    ASSERT_EQ(tabla.numFilas(), 2u);
    struct Esperado {
        const char* campo;
        int tipo;
    };
    // Pins the type each column lands as: bigint and numeric become floats, double precision
    // arrives as text, and char as text.
    for (const Esperado& x : {Esperado{"ID", tipo::kEntero}, Esperado{"S", tipo::kSmallint},
                              Esperado{"N92", tipo::kFlotante}, Esperado{"B", tipo::kFlotante},
                              Esperado{"D", tipo::kTexto}, Esperado{"FECHA", tipo::kFecha},
                              Esperado{"HORA", tipo::kHora}, Esperado{"TS", tipo::kFechaHora},
                              Esperado{"C", tipo::kTexto}, Esperado{"BT", tipo::kBlob}, Esperado{"BB", tipo::kBlob},
                              Esperado{"LG", tipo::kBooleano}}) {
        EXPECT_EQ(tabla.campo(x.campo).tipo(), x.tipo) << x.campo;
    }
    // The varchar keeps its declared size of 30.
    EXPECT_EQ(tabla.definicion(static_cast<std::size_t>(tabla.indiceCampo("V"))).tamano, 30);
    tabla.primero();
    EXPECT_EQ(tabla.campo("S").asInt(), -3);
    EXPECT_DOUBLE_EQ(tabla.campo("N92").asDouble(), 12.34);
    EXPECT_DOUBLE_EQ(tabla.campo("B").asDouble(), 9000000000.0);
    EXPECT_DOUBLE_EQ(tabla.campo("D").asDouble(), 0.1);
    // Dates arrive as a day count; the timestamp adds 0.5 for 12:00 and 1/86400 for one second.
    EXPECT_DOUBLE_EQ(tabla.campo("FECHA").asDouble(), 46369);
    EXPECT_NEAR(tabla.campo("TS").asDouble(), 46369.5 + 1.0 / 86400, 1e-9);
    EXPECT_EQ(tabla.campo("C").asString(), "ab");
    EXPECT_EQ(tabla.campo("V").asString(), "ñÁé \x02 fin");
    EXPECT_EQ(tabla.campo("BT").asString(), "texto \xF1");  // text blobs travel as their database bytes
    EXPECT_EQ(tabla.campo("BB").asString(), binario);
    EXPECT_TRUE(tabla.campo("LG").asBool());
    EXPECT_TRUE(tabla.campo("ORB_SYNC_ID").isNull());
    tabla.siguiente();
    // Starting at index 1 skips ID, the only column that row 2 set.
    for (std::size_t i = 1; i < tabla.numCampos(); ++i) EXPECT_TRUE(tabla.campo(i).isNull()) << i;
    t_.rollback();
}

TEST_F(Datos, SinFilasEsLaLineaFF) {
    fb::Statement q(t_, "vacio");
    q.setSQL("select * from art");
    Enlace e;
    // With no rows, enviaQuery returns 0 and the line <FF> is already waiting at the other end; it
    // is read raw here, before any TTransport reads it.
    EXPECT_EQ(e.emisor.enviaQuery(&q, 0, 0, false), 0u);
    EXPECT_EQ(e.par.servidor->leeLinea(5s), "<FF>");
    // Receiving what a null query sends leaves the table closed and the link still marked
    // connected.
    e.emisor.enviaQuery(nullptr, 0, 0, false);
    TablaMemoria tabla;
    e.receptor.recibeDataSet(tabla, true, false);
    EXPECT_FALSE(tabla.activa());
    EXPECT_TRUE(e.receptor.fConectado);
    t_.rollback();
}

TEST_F(Datos, LimiteDeFilasEnModoCatalogoMarcaPendiente) {
    for (int i = 1; i <= 25; ++i) inserta(i, "fila " + std::to_string(i));
    fb::Statement q(t_, "sel");
    q.setSQL("select id, v from art order by id");
    Enlace e;
    // Catalog mode with a row limit of 10, out of 25 rows.
    std::thread envio([&] { e.emisor.enviaQuery(&q, 0, 10, true); });
    TablaMemoria tabla;
    e.receptor.recibeDataSet(tabla, true, false);
    envio.join();
    EXPECT_EQ(tabla.numFilas(), 10u);
    // The receiver marks more rows as pending, and nothing follows on the wire after the one
    // block.
    EXPECT_TRUE(e.receptor.pendiente());
    EXPECT_FALSE(e.par.servidor->esperaDatos(50ms)) << "one block only";

    // Closing the statement lets the same query run again from its first row.
    q.close();
    std::thread todo([&] { e.emisor.enviaQuery(&q, 0, 25, true); });
    e.receptor.recibeDataSet(tabla, true, false);
    todo.join();
    // The second receive into the same table leaves 25 rows, not 10 + 25, so it replaces what was
    // already there.
    EXPECT_EQ(tabla.numFilas(), 25u);
    EXPECT_FALSE(e.receptor.pendiente());
    t_.rollback();
}

TEST_F(Datos, ModoAgrupadoYFiltroDeOrigen) {
    // Twelve rows go into the queue: ten for id 7, one for id 8, and two whose origins are 5 and
    // -5.
    for (int i = 1; i <= 10; ++i) inserta(7, "igual", i, 0, "cola");  // ten changes of one row
    inserta(8, "otro", 11, 0, "cola");
    inserta(9, "del servidor", 12, 5, "cola");  // came from branch 5: not sent back
    inserta(10, "del servidor", 13, -5, "cola");
    fb::Statement q(t_, "sel");
    q.setSQL("select orb_sync_id, id, v, orb_origen from cola order by orb_sync_id");
    Enlace e;
    // With branch 5 set on the sender, rows with origin 5 and with origin -5 are both left out, as
    // the count of two shows.
    e.emisor.setSucursal(5);
    std::thread envio([&] { e.emisor.enviaQuery(&q, 0, 0, true); });
    TablaMemoria tabla;
    e.receptor.recibeDataSet(tabla, true, false);
    envio.join();
    // The ten changes of id 7 arrive as one row carrying the last sync id, 10; id 8 follows with
    // 11.
    ASSERT_EQ(tabla.numFilas(), 2u);
    tabla.primero();
    EXPECT_EQ(tabla.campo("ORB_SYNC_ID").asInt(), 10);
    EXPECT_EQ(tabla.campo("ID").asInt(), 7);
    tabla.siguiente();
    EXPECT_EQ(tabla.campo("ORB_SYNC_ID").asInt(), 11);
    t_.rollback();
}

TEST_F(Datos, TablaGrandeVaEnBloquesYEsperaConfirmacion) {
    TablaMemoria t;
    t.agregaCampo("TEXTO", tipo::kTexto, 100);
    t.abre();
    for (int i = 0; i < 300; ++i) {
        t.agrega();
        // 300 rows of 99 characters, enough for the data to go out in more than one block.
        t.campo(0).setTexto(std::string(99, static_cast<char>('a' + i % 26)));
        t.graba();
    }
    Enlace e;
    // Only the sender confirms here; the test plays the receiver by hand on the raw socket.
    e.emisor.setConfirmarTCP(true);
    auto envio = std::async(std::launch::async, [&] { return e.emisor.enviaDataSet(t, 0, 0); });
    SocketTcp& s = *e.par.servidor;
    // Each block is a length line, that many bytes and a line with the block's end mark.
    const std::string largo = s.leeLinea(5s);
    s.leeBytes(std::stoul(largo), 5s);
    EXPECT_EQ(s.leeLinea(5s), "CC");
    EXPECT_FALSE(s.esperaDatos(100ms)) << "the sender waits for the confirmation";
    const auto l = static_cast<std::uint32_t>(std::stoul(largo));
    // The confirmation is the block's length as four bytes, low byte first.
    s.envia(std::string{static_cast<char>(l & 0xFF), static_cast<char>((l >> 8) & 0xFF),
                        static_cast<char>((l >> 16) & 0xFF), static_cast<char>(l >> 24)});
    const std::string largo2 = s.leeLinea(5s);
    s.leeBytes(std::stoul(largo2), 5s);
    // The block after the confirmation ends in FF, and enviaDataSet then returns true.
    EXPECT_EQ(s.leeLinea(5s), "FF");
    EXPECT_TRUE(envio.get());
}

// Only "CC" blocks are confirmed: the last block of a transfer stopped at
// its row limit ("ZZ") is not, or the sender would take the receiver's next
// line for a confirmation.
TEST(DatosMemoria, BloqueZZNoEsperaConfirmacion) {
    Enlace e;
    e.emisor.setConfirmarTCP(true);
    auto envio = std::async(std::launch::async, [&] {
        std::string texto = "3|0|ID|\x07" "5\x02\x01";
        e.emisor.enviaData(texto, "ZZ", true);
        e.emisor.enviaStr("MAX");
    });
    SocketTcp& s = *e.par.servidor;
    s.leeBytes(std::stoul(s.leeLinea(5s)), 5s);
    EXPECT_EQ(s.leeLinea(5s), "ZZ");
    EXPECT_EQ(s.leeLinea(5s), "MAX") << "the sender went on without a confirmation";
    envio.get();
}

TEST(DatosMemoria, TablaEnMemoriaIdaYVueltaConConfirmaciones) {
    TablaMemoria t;
    t.agregaCampo("NUM", tipo::kEntero);
    t.agregaCampo("NOTA", tipo::kMemo, 0);
    t.agregaCampo("CUANDO", tipo::kTimeStamp);
    t.agregaCampo("OK", tipo::kBooleano);
    t.agregaCampo("MONTO", tipo::kMoneda);
    t.agregaCampo("NOMBRE", tipo::kTexto, 40);
    t.abre();
    // 1000 rows: OK alternates starting with true, and rows whose number is a multiple of 3 leave
    // NOMBRE unset.
    for (int i = 0; i < 1000; ++i) {
        t.agrega();
        t.campo("NUM").setInt64(i);
        t.campo("NOTA").setTexto("memo ñ " + std::string(static_cast<std::size_t>(i % 50), 'x'));
        t.campo("CUANDO").setDouble(46369.25);
        t.campo("OK").setBool(i % 2 == 0);
        t.campo("MONTO").setDouble(i * 1.5);
        if (i % 3) t.campo("NOMBRE").setTexto("Señor " + std::to_string(i));
        t.graba();
    }
    Enlace e;
    e.emisor.setConfirmarTCP(true);
    // Both ends confirm, so each CC block waits for the receiver's reply before the next one goes.
    e.receptor.setConfirmarTCP(true);
    auto envio = std::async(std::launch::async, [&] { return e.emisor.enviaDataSet(t, 0, 0); });
    TablaMemoria r;
    e.receptor.recibeDataSet(r, true, true);
    EXPECT_TRUE(envio.get());
    ASSERT_EQ(r.numFilas(), 1000u);
    EXPECT_EQ(r.campo("CUANDO").tipo(), tipo::kTimeStamp);
    // Money arrives as a float, while the timestamp keeps its type.
    EXPECT_EQ(r.campo("MONTO").tipo(), tipo::kFlotante);
    EXPECT_EQ(r.indiceCampo("ID"), 6) << "the added ID column";
    EXPECT_TRUE(r.campo("ID").isNull());
    // Row 999: the number is odd, so OK is false; MONTO is 999 × 1.5 = 1498.5; NOTA has 999 % 50 =
    // 49 x's; and 999 % 3 = 0 left NOMBRE null.
    r.irA(999);
    EXPECT_EQ(r.campo(0).asInt(), 999);
    EXPECT_EQ(r.campo("NOTA").asString(), "memo ñ " + std::string(999 % 50, 'x'));
    EXPECT_FALSE(r.campo("OK").asBool());
    EXPECT_DOUBLE_EQ(r.campo("MONTO").asDouble(), 1498.5);
    EXPECT_TRUE(r.campo("NOMBRE").isNull());
    // Row 998: 998 % 3 = 2, so its name was set.
    r.irA(998);
    EXPECT_EQ(r.campo("NOMBRE").asString(), "Señor 998");
}

TEST(DatosMemoria, RecepcionesDeTextoCrudo) {
    struct Caso {
        const char* nombre;
        std::string texto;
        std::size_t filas;
        std::string primero;
    };
    const Caso casos[] = {
        {"una columna, tres valores", std::string("1|10|A|\x07uno\x02\x01" "dos\x02\x01tres\x02\x01"), 3, "uno"},
        {"reparación de UTF-8 leído como un byte", std::string("1|10|A|\x07\xC3\xB1o\x02\x01"), 1, "ño"},
        {"nulo y ETX escapado", std::string("1|10|A|\x07\x03\x02\x01\x02\x03\x02\x01"), 2, ""},
    };
    for (const Caso& c : casos) {
        Enlace e;
        // The PING lines ahead of the data block are skipped by the receive.
        e.par.cliente.envia("PING\r\nPING\r\n" + bloqueDatos(c.texto, "FF"));
        TablaMemoria t;
        e.receptor.recibeDataSet(t, true, false);
        ASSERT_EQ(t.numFilas(), c.filas) << c.nombre;
        t.primero();
        EXPECT_EQ(t.campo(0).asString(), c.primero) << c.nombre;
    }
    Enlace e;
    // Repeats the third case to check that its first row is null and its second holds the escaped
    // ETX.
    e.par.cliente.envia(bloqueDatos(std::string("1|10|A|\x07\x03\x02\x01\x02\x03\x02\x01"), "FF"));
    TablaMemoria t;
    e.receptor.recibeDataSet(t, true, false);
    t.primero();
    EXPECT_TRUE(t.campo(0).isNull());
    t.siguiente();
    EXPECT_EQ(t.campo(0).asString(), "\x03");
    // No slow-database warning is logged for a receive whose data was already waiting.
    EXPECT_TRUE(e.log.contiene("La base de datos remota está lenta") == false);
}

TEST(DatosMemoria, EntradaMalFormadaTumbaElEnlaceSinRomperNada) {
    const std::string bueno = "3|4|ID|\x07" "1\x02\x01";
    struct Caso {
        const char* nombre;
        std::string bytes;
        bool cierraElOtro = false;
    };
    const std::string comprimido = comprimeBytes(bueno);
    const Caso casos[] = {
        {"longitud no numérica", "abc\r\n"},
        {"longitud negativa", "-3\r\n"},
        {"longitud absurda", "99999999999\r\n"},
        {"bloque más corto que lo anunciado", std::to_string(comprimido.size() + 10) + "\r\n" + comprimido, true},
        {"zlib dañado", "8\r\nxxxxxxxxFF\r\n"},
        {"encabezado sin BEL", bloqueDatos("3|4|ID|1\x02\x01", "FF")},
        {"conteo de blob fuera del bloque", bloqueDatos("15|8|B|\x07" "900\x02\x01" "abc\x02\x01", "FF")},
        {"fila con más valores que columnas", bloqueDatos("3|4|ID|3|4|X|\x07" "1\x02\x01" "2\x02\x01" "3\x02\x01", "FF")},
        {"fin de bloque desconocido", bloqueDatos(bueno, "QQ")},
        {"el otro cierra a mitad", bloqueDatos(bueno, "CC"), true},
    };
    for (const Caso& c : casos) {
        Enlace e;
        e.par.cliente.envia(c.bytes);
        // Closing after the send makes a short block end the read at the peer's close instead of
        // after the 10 s receive time.
        if (c.cierraElOtro) e.par.cliente.cierra();
        TablaMemoria t("T");
        // Every malformed case must throw the transport exception, drop the link, leave the table
        // closed with tag -1 and log the receive error.
        EXPECT_THROW(e.receptor.recibeDataSet(t, true, false), OrbTransportException) << c.nombre;
        EXPECT_FALSE(e.receptor.fConectado) << c.nombre;
        EXPECT_EQ(t.tag, -1) << c.nombre;
        EXPECT_FALSE(t.activa()) << c.nombre;
        EXPECT_TRUE(e.log.contiene("Error al recibir los datos")) << c.nombre;
    }
}

// A value that does not read inside a dataset that arrived whole fails that
// table only: every block of it is read (and confirmed), the link stays up
// and the next line is read in step.
TEST(DatosMemoria, ValorInvalidoEnBloqueCompletoFallaSoloLaTabla) {
    const std::string fecha = "11|8|F|\x07";
    struct Caso {
        const char* nombre;
        std::string bytes;
    };
    const Caso casos[] = {
        {"entero inválido", bloqueDatos("3|4|ID|\x07" "uno\x02\x01", "FF")},
        {"fecha inválida", bloqueDatos(fecha + "ayer\x02\x01", "FF")},
        {"en el primero de dos bloques",
         bloqueDatos("3|4|ID|\x07" "1\x02\x01" "x\x02\x01", "CC") + bloqueDatos("3\x02\x01", "FF")},
        {"en el segundo de dos bloques",
         bloqueDatos("3|4|ID|\x07" "1\x02\x01", "CC") + bloqueDatos("2,5\x02\x01", "ZZ")},
    };
    for (const Caso& c : casos) {
        Enlace e;
        // The receiver confirms, so a CC block must still be answered while its dataset is
        // failing.
        e.receptor.setConfirmarTCP(true);
        // MAX after the data marks where the next exchange starts, to show the stream is still
        // read in step.
        e.par.cliente.envia(c.bytes + "MAX\r\n");
        TablaMemoria t("T");
        EXPECT_THROW(e.receptor.recibeDataSet(t, true, false), ErrorValorDatos) << c.nombre;
        EXPECT_TRUE(e.receptor.fConectado) << c.nombre;
        EXPECT_EQ(t.tag, -1) << c.nombre;
        EXPECT_FALSE(t.activa()) << c.nombre;
        EXPECT_TRUE(e.log.contiene("Error al recibir los datos: (40)")) << c.nombre;
        EXPECT_EQ(e.receptor.leeString(), "MAX") << c.nombre << ": the stream stays in step";
        // Four bytes back at the sender show that the CC block's confirmation went out.
        if (c.bytes.find("CC\r\n") != std::string::npos) {
            EXPECT_EQ(e.par.cliente.leeBytes(4, 5s).size(), 4u) << c.nombre << ": the CC block was confirmed";
        }
    }
}

TEST(DatosMemoria, TablasConNombreYSesiones) {
    Enlace e;
    TRTabla& det = e.receptor.RCreaTabla("DET");
    e.receptor.RCreaTabla("OTRA");
    // No table was created for NOLA, so its data is read but not kept; only DET is counted.
    e.par.cliente.envia("PING\r\nPING\r\n<go>\r\nDET\r\n" + bloqueDatos("3|4|ID|\x07" "5\x02\x01", "FF") +
                        "<go>\r\nNOLA\r\n" + bloqueDatos("3|4|ID|\x07" "6\x02\x01", "FF") + "<fin>\r\n");
    e.receptor.RTablasRecibe();
    ASSERT_TRUE(det.activa());
    EXPECT_EQ(det.numFilas(), 1u);
    // A received table's name gets the __0 suffix.
    EXPECT_EQ(det.nombre(), "DET__0");
    EXPECT_EQ(e.receptor.ttCount, 1);

    // Saving the session returns 2 and renames the saved table with that number.
    const auto sesion = e.receptor.RTablasGuardaSesion();
    EXPECT_EQ(sesion, 2);
    EXPECT_EQ(det.Nombre(), "DET__2");
    // A table created after the save starts at session 0.
    TRTabla& anidada = e.receptor.RCreaTabla("DET");
    EXPECT_EQ(anidada.Sesion, 0);
    // Restoring leaves just the two tables from before the save, with their base name, session 0
    // and the received row.
    e.receptor.RTablasRestaura(sesion);
    ASSERT_EQ(e.receptor.RTablas.size(), 2u);
    EXPECT_EQ(e.receptor.RTablas[0]->Nombre(), "DET");
    EXPECT_EQ(e.receptor.RTablas[0]->Sesion, 0);
    EXPECT_EQ(e.receptor.RTablas[0]->numFilas(), 1u);
}

TEST_F(Datos, ConsultaLentaMantieneVivoElEnlaceYSeCortaAlLimite) {
    inserta(1, "bloqueada");
    t_.commit();
    // Another connection holds the row; a waiting update blocks until it lets go.
    fb::Database otra;
    otra.fileName = base_.ruta();
    otra.fijaParametros(vx::pruebas::ServidorPruebas::actual().parametrosAdministrador());
    otra.connect();
    fb::Transaction tOtra(otra, kTransaccion);
    fb::Statement bloqueo(tOtra, "bloqueo");
    bloqueo.setSQL("update art set v = 'otra' where id = 1");
    bloqueo.exec();

    fb::Transaction espera(base_.db(), {"write", "wait", "read_committed", "rec_version"});
    fb::Statement lenta(espera, "lenta");
    lenta.setSQL("update art set v = 'yo' where id = 1");

    Enlace e;
    // While the query waits on the lock, a PING every 100 ms keeps the link alive.
    e.emisor.tiempos.pingConsulta = 100ms;
    auto corrida = std::async(std::launch::async, [&] { e.emisor.OpenQuery(lenta, false); });
    // Three PINGs show the sender keeps pinging for as long as the wait lasts.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(e.par.servidor->leeLinea(30s), "PING");
    // Releasing the lock lets the update run, but the other transaction's change makes it fail.
    tOtra.commit();
    ASSERT_EQ(corrida.wait_for(60s), std::future_status::ready);
    EXPECT_THROW(corrida.get(), fb::Error) << "the other transaction changed the row first";
    EXPECT_TRUE(e.log.contiene("    Calculando - "));
    espera.rollback();

    bloqueo.exec();  // holds the row again
    // With a 300 ms limit, the query that is blocked again is cut off.
    e.emisor.tiempos.limiteConsulta = 300ms;
    try {
        e.emisor.OpenQuery(lenta, true);
        FAIL() << "se esperaba el límite";
    } catch (const std::runtime_error& err) {
        EXPECT_STREQ(err.what(), "Firebird query timeout");
    }
    // The cut also drops the link.
    EXPECT_FALSE(e.emisor.fConectado);
    EXPECT_TRUE(e.log.contiene("  <> Parece que la base de datos está lenta."));
    espera.rollback();
    tOtra.rollback();
}

TEST(DatosMemoria, ReparaTexto) {
    EXPECT_EQ(reparaTexto("AÃ±o"), "Año");
    EXPECT_EQ(reparaTexto("Ã¡Ã©Ã\xC2\xADÃ³ÃºÃ‘"), "áéíóúÑ");
    EXPECT_EQ(reparaTexto("Ã±o ã±"), "ño ñ") << "ignoring letter case";
    EXPECT_EQ(reparaTexto("ã±"), "ã±") << "only texts with an upper-case one are repaired";
    EXPECT_EQ(reparaTexto("sin cambios ñ"), "sin cambios ñ");
}

// A document's detail cut after its first table: the receiver is left with the
// link down, so it never takes the tables that came for the whole answer.
TEST(DatosMemoria, TablasCortadasAMitadDejanElEnlaceCaido) {
    Enlace e;
    TRTabla& det = e.receptor.RCreaTabla("DET");
    e.receptor.RCreaTabla("COB");
    e.par.cliente.envia("<go>\r\nDET\r\n" + bloqueDatos("3|4|ID|\x07" "5\x02\x01", "FF"));
    e.par.cliente.cierra();
    e.receptor.RTablasRecibe();
    EXPECT_EQ(det.numFilas(), 1u);
    EXPECT_FALSE(e.receptor.fConectado);
}

// An answer without tables ("<fin>" alone) ends the receive there: the line
// after it belongs to the next exchange.
TEST(DatosMemoria, RespuestaSinTablasTerminaEnFin) {
    Enlace e;
    TRTabla& det = e.receptor.RCreaTabla("DET");
    e.par.cliente.envia("PING\r\n<fin>\r\nMAX\r\n");
    e.par.cliente.cierra();
    e.receptor.RTablasRecibe();
    EXPECT_TRUE(e.receptor.fConectado);
    EXPECT_FALSE(det.activa());
    EXPECT_EQ(e.receptor.leeString(), "MAX");
}
