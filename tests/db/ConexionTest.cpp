/*
 * Tests connecting to Firebird on the test server through ConectaBase and ConectaReplica. Each
 * failure gets its message text and failure kind: a missing file, an unreachable server and a
 * wrong password. The tests also check how the replication user replaces the connection
 * parameters, and that the update transaction fails at once on a locked row instead of waiting.
 * conecta builds a fresh Trdata for each attempt and reads the failure kind right after it.
 */
#include <gtest/gtest.h>

#include <future>

#include "db/Proceso.h"
#include "db/Trdata.h"
#include "db/fb/Sentencia.h"
#include "support/ServidorPruebas.h"

using namespace vx;
using vx::pruebas::BaseTemporal;
using vx::pruebas::CarpetaTemporal;
using vx::pruebas::ServidorPruebas;

namespace {

struct Resultado {
    bool conectado;
    std::string mensaje;
    int tipo;
};

// Returns whether ConectaBase connected, the message it filled and the failure kind from
// tipoFallaConexion, read before any other attempt.
Resultado conecta(const std::string& archivo, std::vector<std::string> parametros, bool usuario = false) {
    Trdata dm;
    dm.fbDB.fileName = archivo;
    dm.fbDB.fijaParametros(std::move(parametros));
    std::string msg;
    const bool ok = ConectaBase(dm.fbDB, "Prueba", msg, false, false, usuario);
    return {ok, msg, tipoFallaConexion()};
}

}  // namespace

TEST(Conexion, FallasDeConexionConSusTextosYTipos) {
    const auto& s = ServidorPruebas::actual();
    CarpetaTemporal carpeta;
    // s.ruta gives the path as the test server sees it, for a file that is never created.
    const std::string faltante = s.ruta(carpeta.ruta() / "no_existe.fdb");

    const Resultado sinArchivo = conecta(faltante, s.parametrosAdministrador());
    EXPECT_FALSE(sinArchivo.conectado);
    // A missing file counts as a refusal, not a server failure, and the message ends with \r\n and
    // the path.
    EXPECT_EQ(sinArchivo.mensaje, "No fue posible encontrar la base de datos en el disco: \r\n" + faltante);
    EXPECT_EQ(sinArchivo.tipo, kFallaRechazo);

    // Nothing listens on port 1 of the loopback address.
    const Resultado sinServidor = conecta("127.0.0.1/1:" + (carpeta.ruta() / "x.fdb").string(),
                                          s.parametrosAdministrador());
    EXPECT_FALSE(sinServidor.conectado);
    // rfind at position 0 tests whether the message starts with that text.
    EXPECT_EQ(sinServidor.mensaje.rfind("Verifica que el servidor de Firebird esté", 0), 0u) << sinServidor.mensaje;
    EXPECT_EQ(sinServidor.tipo, kFallaServidor);

    BaseTemporal base("conexion");
    auto malos = s.parametrosAdministrador();
    // Replacing the last administrator parameter gives a wrong password.
    malos.back() = "password=incorrecta";
    const Resultado malPassword = conecta(base.ruta(), malos);
    EXPECT_FALSE(malPassword.conectado);
    EXPECT_EQ(malPassword.mensaje, "El nombre de usuario o la contraseña no son válidos");
    // A wrong password is a refusal, the same kind as a missing file.
    EXPECT_EQ(malPassword.tipo, kFallaRechazo);

    const Resultado bien = conecta(base.ruta(), s.parametrosAdministrador());
    EXPECT_TRUE(bien.conectado) << bien.mensaje;
    EXPECT_EQ(bien.tipo, kSinFalla);
}

TEST(Conexion, UsuarioDeReplicaReemplazaLosParametros) {
    BaseTemporal base("usuario");
    // Sets process-wide replication credentials and company path; both are cleared at the end so
    // later tests see neither.
    fijaUsuarioReplica({"VX_USUARIO_INEXISTENTE", Secreto("x y\tz")});
    fijaRutaEmpresa(base.ruta());
    Trdata dm;
    dm.fbDB.fijaParametros(ServidorPruebas::actual().parametrosAdministrador());
    std::string msg;
    // With the last flag set, the replication user's parameters replace the given ones, so the
    // login is refused, and the file name comes from the company path.
    EXPECT_FALSE(ConectaBase(dm.fbDB, "Prueba", msg, false, true, true));
    EXPECT_EQ(msg, "El nombre de usuario o la contraseña no son válidos");
    EXPECT_EQ(dm.fbDB.fileName, base.ruta());
    EXPECT_EQ(dm.fbDB.tag, 1);
    const auto& p = dm.fbDB.parametros();
    // The password reaches the parameters with its blanks and tabs removed, and a role parameter
    // is added.
    EXPECT_NE(std::find(p.begin(), p.end(), "password=xyz"), p.end());  // blanks and tabs removed
    EXPECT_NE(std::find(p.begin(), p.end(), "sql_role_name=USUARIO_MICROSIP"), p.end());

    std::string msgReplica;
    fb::Database db;
    EXPECT_FALSE(ConectaReplica(db, msgReplica, false, true));  // no file name: the company path
    EXPECT_EQ(db.fileName, base.ruta());
    EXPECT_EQ(msgReplica, "El nombre de usuario o la contraseña no son válidos");
    fijaUsuarioReplica({});
    fijaRutaEmpresa({});
}

TEST(Conexion, ReplicaSinArchivo) {
    CarpetaTemporal carpeta;
    fb::Database db;
    db.fileName = ServidorPruebas::actual().ruta(carpeta.ruta() / "falta.fdb");
    db.fijaParametros(ServidorPruebas::actual().parametrosAdministrador());
    std::string msg;
    EXPECT_FALSE(ConectaReplica(db, msg, false, false));
    // This message separates the text and the path with \r\r.
    EXPECT_EQ(msg, "No fue posible encontrar la base de datos: \r\r" + db.fileName);
}

TEST(Conexion, TransaccionDeActualizacionNoEsperaUnBloqueo) {
    BaseTemporal base("bloqueo");
    // The single row here is the one the other connection will keep locked.
    base.ejecuta("create table t (id integer not null primary key, v integer); insert into t values (1, 0)");
    const auto& s = ServidorPruebas::actual();

    Trdata otro;
    otro.fbDB.fileName = base.ruta();
    otro.fbDB.fijaParametros(s.parametrosAdministrador());
    std::string msg;
    ASSERT_TRUE(ConectaBase(otro.fbDB, "Otro", msg, false, false, false)) << msg;
    otro.qUpd.setSQL("update t set v = 1 where id = 1");
    otro.qUpd.exec();  // holds the row, uncommitted

    Trdata dm;
    dm.fbDB.fileName = base.ruta();
    dm.fbDB.fijaParametros(s.parametrosAdministrador());
    ASSERT_TRUE(ConectaBase(dm.fbDB, "Prueba", msg, false, false, false)) << msg;
    // The update transaction is write, nowait, rec_version and read_committed; the view
    // transaction is read only.
    EXPECT_EQ(dm.TranUPD.parametros, (std::vector<std::string>{"write", "nowait", "rec_version", "read_committed"}));
    EXPECT_EQ(dm.TranView.parametros, (std::vector<std::string>{"read"}));
    dm.qUpd.setSQL("update t set v = 2 where id = 1");
    // A waiting transaction would block until the other commits; a no-wait one fails at once.
    auto intento = std::async(std::launch::async, [&] {
        // Gives 0 if the update goes through, or the Firebird error code if it is refused.
        try {
            dm.qUpd.exec();
            return 0L;
        } catch (const fb::Error& e) {
            return e.codigo();
        }
    });
    // The 60-second bound stops a waiting transaction from hanging the test, while a no-wait one
    // answers long before.
    ASSERT_EQ(intento.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const long codigo = intento.get();
    // Either code shows that the update was refused because of the other connection's lock.
    EXPECT_TRUE(codigo == fb::codigo::kDeadlock || codigo == fb::codigo::kConflictoBloqueo) << codigo;
    // Both transactions are rolled back, which releases the row lock.
    dm.TranUPD.rollback();
    otro.TranUPD.rollback();
}
