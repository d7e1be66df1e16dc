/*
 * Exercises the installer's separate pieces. These cover inserting guard lines into ERP procedures
 * and triggers and reapplying them, migrating branch types and fixing the main branch, the result
 * codes and messages of VerificaBase, and the report produced when an object is in use. They also
 * cover creating and updating the replica user with the ERP role, and listing the objects a script
 * creates or that a database lacks. Table-driven cases build a new EmpresaPrueba per case where
 * they touch the database, so no state carries from one case to the next.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "core/Texto.h"
#include "db/fb/Sentencia.h"
#include "support/VersionesEstructura.h"
#include "support/Consultas.h"
#include "schema/AltaUsuarioReplica.h"
#include "schema/Guardas.h"
#include "schema/ObjetosEnUso.h"
#include "schema/ObjetosFaltantes.h"
#include "schema/Sucursales.h"
#include "schema/VerificaBase.h"
#include "support/EmpresaPrueba.h"

using namespace vx;
using vx::pruebas::EmpresaPrueba;
using vx::pruebas::NivelEmpresa;

namespace {

using pruebas::filas;

// The search resumes one character after each match, so overlaps count: "aa" occurs twice in
// "aaa".
int ocurrencias(const std::string& texto, const std::string& parte) {
    int n = 0;
    for (auto p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
    return n;
}

}  // namespace

// Each case gives source lines and the expected result of inserting the guard before lines that
// contain "FOR SELECT". The guard takes that line's indentation and is skipped when an equal or
// over-75%-similar guard already stands above. The last line is never examined.
TEST(Guardas, InsercionComoTablaDeCasos) {
    struct Caso {
        const char* nombre;
        std::vector<std::string> fuente;
        std::vector<std::string> esperado;
    };
    const std::string g = "if (current_user='ORB_SYNC_USER') then exit;";
    const Caso casos[] = {
        {"antes de la marca, con su sangría",
         {"BEGIN", "  x = 1;", "    FOR SELECT a FROM t", "  DO y;", "END"},
         {"BEGIN", "  x = 1;", "    " + g, "    FOR SELECT a FROM t", "  DO y;", "END"}},
        {"ya puesta: no se repite", {"BEGIN", "  " + g, "  FOR SELECT a FROM t", "END"},
         {"BEGIN", "  " + g, "  FOR SELECT a FROM t", "END"}},
        {"parecida en más de 75%: no se repite",
         {"BEGIN", "  if (current_user = 'ORB_SYNC_USER') then exit;", "", "  BEGIN", "  FOR SELECT a", "END"},
         {"BEGIN", "  if (current_user = 'ORB_SYNC_USER') then exit;", "", "  BEGIN", "  FOR SELECT a", "END"}},
        {"en la primera línea", {"FOR SELECT a FROM t", "END"}, {g, "FOR SELECT a FROM t", "END"}},
        {"la última línea no se examina", {"BEGIN", "FOR SELECT a FROM t"}, {"BEGIN", "FOR SELECT a FROM t"}},
        {"dos marcas, dos guardas", {"BEGIN", "FOR SELECT a", "x;", "FOR SELECT b", "END"},
         {"BEGIN", g, "FOR SELECT a", "x;", g, "FOR SELECT b", "END"}},
    };
    for (const Caso& c : casos) {
        // n is an output counter taken by reference; these cases do not check it.
        int n = 0;
        EXPECT_EQ(esquema::insertaGuarda(c.fuente, "FOR SELECT", g, n), c.esperado) << c.nombre;
    }
    // The expected values are 0.75 for "abcd" against "abcx" (three of four characters equal) and
    // 1.0 for strings that differ only in case.
    EXPECT_NEAR(esquema::similitud("abcd", "abcx"), 0.75, 1e-9);
    EXPECT_NEAR(esquema::similitud("ABC", "abc"), 1.0, 1e-9);
}

TEST(Guardas, DosCorridasDejanUnaCopiaYConservanLaActividad) {
    EmpresaPrueba empresa;
    fb::Database& db = empresa.db();
    // Deactivates a guarded trigger first, so the test can check that applying guards keeps its
    // inactive flag, sequence and type.
    pruebas::ejecuta(db, "alter trigger DOCTOS_CC_BEFUPD_0 inactive");
    const std::string antes = filas(db, "select rdb$trigger_sequence, rdb$trigger_type from rdb$triggers"
                                        " where rdb$trigger_name = 'DOCTOS_CC_BEFUPD_0'");
    for (int corrida = 0; corrida < 2; ++corrida)
        for (const auto& g : esquema::guardas()) EXPECT_TRUE(esquema::aplicaGuarda(db, g)) << g.objeto;
    for (const auto& g : esquema::guardas()) {
        const std::string fuente =
            g.procedimiento ? filas(db, std::string("select rdb$procedure_source from rdb$procedures where rdb$procedure_name = '") + g.objeto + "'")
                            : filas(db, std::string("select rdb$trigger_source from rdb$triggers where rdb$trigger_name = '") + g.objeto + "'");
        // Every guard's line appears in its object's stored source after two runs.
        EXPECT_GE(ocurrencias(fuente, g.linea), 1) << g.objeto << "\n" << fuente;
    }
    const std::string cc = filas(db, "select rdb$procedure_source from rdb$procedures"
                                     " where rdb$procedure_name = 'GENPOL_DOC_CC_ALTA_CFDI_CARGOS'");
    // After two runs this procedure holds exactly one guard, not one per run.
    EXPECT_EQ(ocurrencias(cc, "if (current_user='ORB_SYNC_USER') then exit;"), 1) << cc;
    EXPECT_EQ(filas(db, "select rdb$trigger_inactive from rdb$triggers where rdb$trigger_name = 'DOCTOS_CC_BEFUPD_0'"), "1");
    EXPECT_EQ(filas(db, "select rdb$trigger_sequence, rdb$trigger_type from rdb$triggers"
                        " where rdb$trigger_name = 'DOCTOS_CC_BEFUPD_0'"),
              antes);
    // The re-created procedure keeps its parameters: it still runs.
    EXPECT_NO_THROW(filas(db, "select * from IMPTOCC_IMPTO_PAGO_CARGO(-1, -1, current_date, 0, 'N', 0)"));
}

// Each case gives the root 'Sucursal' setting and the types of branches 1 to 3 before and after
// fijaSucursalPrincipal. The named branch becomes P, other P branches become N and an L stays. A
// missing or non-numeric setting changes nothing.
TEST(Sucursales, MigracionYSucursalPrincipalComoTabla) {
    struct Caso {
        const char* nombre;
        const char* sucursal;  // root setting, nullptr when missing
        const char* tipos;     // types of branches 1, 2, 3 before
        const char* despues;
    };
    const Caso casos[] = {
        {"ninguna principal", "2", "N,N,N", "N,P,N"},
        {"una que no es la del ajuste", "3", "P,N,N", "N,N,P"},
        {"dos principales", "1", "P,P,N", "P,N,N"},
        {"ya está bien", "2", "N,P,L", "N,P,L"},
        {"sin ajuste: se queda como está", nullptr, "N,P,N", "N,P,N"},
        {"ajuste no numérico: se queda como está", "dos", "P,N,N", "P,N,N"},
    };
    for (const Caso& c : casos) {
        // A new company per case, so branches and settings from one case never reach the next.
        EmpresaPrueba empresa;
        fb::Database& db = empresa.db();
        const auto tipos = divideComas(c.tipos);
        for (int i = 0; i < 3; ++i)
            pruebas::ejecuta(db, "insert into orb_sync_sucursales (sucursal_id, nombre, tipo) values (" + std::to_string(i + 1) +
                            ", 'S" + std::to_string(i + 1) + "', '" + tipos[static_cast<std::size_t>(i)] + "')");
        if (c.sucursal)
            pruebas::ejecuta(db, std::string("insert into orb_registro (nombre, tipo, padre_id, valor) values ('Sucursal', 'V', 0, '") +
                            c.sucursal + "')");
        esquema::fijaSucursalPrincipal(db);
        EXPECT_EQ(filas(db, "select list(tipo, ',') from (select tipo from orb_sync_sucursales order by sucursal_id)"),
                  c.despues)
            << c.nombre;
    }
}

// Recreates a database from before the branch type existed by dropping TIPO, MSP_VERSION and
// AUTORIZACION. Branch 5 is marked local through the settings path
// Inventarios/Traspasos/_Sucursal_5/'Sucursal local' = 'S'. Migration must give 1 type N and 5
// type L.
TEST(Sucursales, MigracionDesdeLaVersionSinTipo) {
    EmpresaPrueba empresa;
    fb::Database& db = empresa.db();
    db.ejecutaDirecto("alter table orb_sync_sucursales drop tipo");
    db.ejecutaDirecto("alter table orb_sync_sucursales drop msp_version");
    db.ejecutaDirecto("alter table orb_sync_sucursales drop autorizacion");
    pruebas::ejecuta(db, "insert into orb_sync_sucursales (sucursal_id, nombre) values (1, 'Uno')");
    pruebas::ejecuta(db, "insert into orb_sync_sucursales (sucursal_id, nombre) values (5, 'Cinco')");
    // Older settings: branch 5 was marked local.
    pruebas::ejecuta(db, "insert into orb_registro (nombre, tipo, padre_id) values ('Inventarios', 'F', 0)");
    pruebas::ejecuta(db, "insert into orb_registro (nombre, tipo, padre_id) select 'Traspasos', 'F', registro_id from orb_registro where nombre = 'Inventarios'");
    pruebas::ejecuta(db, "insert into orb_registro (nombre, tipo, padre_id) select '_Sucursal_5', 'F', registro_id from orb_registro where nombre = 'Traspasos'");
    pruebas::ejecuta(db, "insert into orb_registro (nombre, tipo, padre_id, valor) select 'Sucursal local', 'V', registro_id, 'S' from orb_registro where nombre = '_Sucursal_5'");
    // ASSERT stops the test if the starting state is not the one migraSucursales must detect.
    ASSERT_TRUE(esquema::faltaTipoSucursal(db));
    esquema::migraSucursales(db);
    EXPECT_FALSE(esquema::faltaTipoSucursal(db));
    EXPECT_EQ(filas(db, "select sucursal_id, tipo from orb_sync_sucursales order by 1"), "1,N;5,L");
}

// Each case gives an optional Cliente_DB stamp, optional branch rows as VALUES text, and the
// expected code and message. The codes seen are: 2 for no stamp, an older stamp or no structure, 4
// for a later version, 1 for no branches, 3 when no active P branch exists, and 0 when the
// database is usable.
TEST(VerificaBase, ResultadosComoTabla) {
    struct Caso {
        std::string estampa;  // empty: none
        const char* sucursales;
        int resultado;
        const char* mensaje;
    };
    const Caso casos[] = {
        {"", "", 2, "Es necesario actualizar la base de datos."},
        {"000902", "", 2, "Es necesario actualizar la base de datos."},
        {pruebas::versionPosterior(), "", 4, "La base de datos no es compatible, es necesario actualizar el sistema."},
        {pruebas::versionActual(), "", 1, "No hay sucursales, ejecute el asistente de configuración."},
        {pruebas::versionActual(), "(1, 'S1', 'A', 'N')", 3, "Falta asignar una sucursal principal."},
        {pruebas::versionActual(), "(1, 'S1', 'I', 'P')", 3, "Falta asignar una sucursal principal."},
        {pruebas::versionActual(), "(1, 'S1', 'A', 'P')", 0, ""},
    };
    for (const Caso& c : casos) {
        // A usable database without a message has every procedure and trigger.
        EmpresaPrueba empresa(c.resultado == 0 ? NivelEmpresa::Captura : NivelEmpresa::Estructura);
        if (!c.estampa.empty())
            pruebas::ejecuta(empresa.db(), std::string("insert into orb_registro (nombre, tipo, padre_id, valor) values ('Cliente_DB', 'V', 0, '") +
                                      c.estampa + "')");
        // Tests that the C string is non-empty, so a case without branches inserts nothing.
        if (*c.sucursales)
            pruebas::ejecuta(empresa.db(), std::string("insert into orb_sync_sucursales (sucursal_id, nombre, estatus, tipo) values ") +
                                      c.sucursales);
        std::string mensaje;
        EXPECT_EQ(esquema::VerificaBase(empresa.db(), mensaje), c.resultado) << c.estampa;
        EXPECT_EQ(mensaje, c.mensaje);
    }
    // An Erp-level company lacks the replication tables and must also give 2.
    EmpresaPrueba sinEstructura(NivelEmpresa::Erp);
    std::string mensaje;
    EXPECT_EQ(esquema::VerificaBase(sinEstructura.db(), mensaje), 2);
}

TEST(ObjetosEnUso, ElReporteNombraElObjetoYQuienLoTiene) {
    EmpresaPrueba empresa;
    // Another connection has the procedure open.
    fb::Database otra;
    // A second attachment runs the procedure inside an open transaction, which keeps the procedure
    // in use until the rollback below.
    otra.fileName = empresa.ruta();
    otra.fijaParametros(pruebas::ServidorPruebas::actual().parametrosAdministrador());
    otra.connect();
    fb::Transaction t(otra, pruebas::kEscritura);
    fb::Statement q(t);
    q.setSQL("select * from IMPTOCC_IMPTO_PAGO_CARGO(-1, -1, current_date, 0, 'N', 0)");
    q.exec();
    // Index 5 of guardas() is taken to be this procedure, and the ASSERT stops the test if it is
    // not.
    const esquema::Guarda guarda = esquema::guardas()[5];
    ASSERT_STREQ(guarda.objeto, "IMPTOCC_IMPTO_PAGO_CARGO");
    try {
        esquema::aplicaGuarda(empresa.db(), guarda);
        FAIL() << "se esperaba un bloqueo";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(esquema::esObjetoBloqueado(e)) << e.what();
        const std::string r = esquema::reporteObjetosEnUso(empresa.db(), "PROCEDURE IMPTOCC_IMPTO_PAGO_CARGO", e);
        // rfind with position 0 returning 0 means the report starts with these CRLF-separated
        // lines.
        EXPECT_EQ(r.rfind("No fue posible actualizar el procedimiento IMPTOCC_IMPTO_PAGO_CARGO\r\n"
                          "Porque otros usuarios lo están usando\r\n"
                          "Cierre todos los sistemas y vuelva a intentar.\r\n",
                          0),
                  0u)
            << r;
        // The report must name the other connection's user in upper case.
        EXPECT_NE(r.find(" Usuario: " + mayusculas(pruebas::ServidorPruebas::actual().usuario)), std::string::npos) << r;
    }
    t.rollback();
    // The report of a trigger names the trigger.
    const fb::Error cualquiera("lock conflict on no wait transaction", {fb::codigo::kConflictoBloqueo});
    EXPECT_EQ(esquema::reporteObjetosEnUso(empresa.db(), "create or alter trigger TR_SYNC_ARTICULOS for x", cualquiera)
                  .rfind("No fue posible actualizar el trigger TR_SYNC_ARTICULOS\r\n", 0),
              0u);
}

TEST(UsuarioReplica, SeCreaYLuegoSeActualizaPorElServicio) {
    EmpresaPrueba empresa;
    const auto& s = pruebas::ServidorPruebas::actual();
    // The process id makes the user name differ between processes running this test.
    const std::string usuario = "VX_PRUEBA_" + std::to_string(::getpid());
    const std::string servidor = esquema::servidorDeRuta(empresa.ruta());
    // servidorDeRuta turns the company path into "host/port"; local file paths give an empty
    // result.
    EXPECT_EQ(servidor, s.host + "/" + std::to_string(s.puerto));
    const Secreto primera = esquema::nuevaContrasenaReplica(), segunda = esquema::nuevaContrasenaReplica();
    // Each new password has at least 20 characters, and two calls must give different values.
    EXPECT_GE(primera.valor().size(), 20u);
    EXPECT_NE(primera.valor(), segunda.valor());
    EXPECT_EQ(esquema::creaUsuarioReplica(servidor, s.usuario, Secreto(s.password), usuario, primera),
              esquema::ResultadoUsuario::Creado);
    // A second call for the same user must report Actualizado and set the second password.
    EXPECT_EQ(esquema::creaUsuarioReplica(servidor, s.usuario, Secreto(s.password), usuario, segunda),
              esquema::ResultadoUsuario::Actualizado);
    esquema::otorgaRolErp(empresa.db(), usuario);
    fb::Database comoUsuario;
    comoUsuario.fileName = empresa.ruta();
    // Connecting with the second password and the granted role proves both the update and
    // otorgaRolErp took effect.
    comoUsuario.fijaParametros({"lc_ctype=ISO8859_1", "user_name=" + usuario, "password=" + segunda.valor(),
                                "sql_role_name=USUARIO_MICROSIP"});
    comoUsuario.connect();
    EXPECT_EQ(filas(comoUsuario, "select current_role, count(*) from articulos"),
              "USUARIO_MICROSIP," + filas(empresa.db(), "select count(*) from articulos"));
    comoUsuario.disconnect();
    // Removes the test user from the server.
    empresa.db().ejecutaDirecto("drop user " + usuario);
    EXPECT_EQ(esquema::servidorDeRuta("/var/lib/x.fdb"), "");
    EXPECT_EQ(esquema::servidorDeRuta("C:\\datos\\x.fdb"), "");
}

TEST(ObjetosFaltantes, NombresDeLoQueCreaUnGuion) {
    const char* guion =
        "CREATE SEQUENCE GEN_X;\n"
        "SET TERM ^ ;\n"
        "CREATE OR ALTER FUNCTION vx_uno (T VARCHAR(5)) RETURNS INTEGER AS BEGIN RETURN 1; END^\n"
        "create procedure DOS(A INTEGER) AS BEGIN END^\n"
        "CREATE OR ALTER TRIGGER tr_tres FOR T\nACTIVE BEFORE INSERT AS BEGIN END^\n"
        "EXECUTE BLOCK AS BEGIN END^\n"
        "SET TERM ; ^\n"
        "GRANT EXECUTE ON PROCEDURE DOS TO USUARIO_MICROSIP;\n";
    // Only the created function, procedure and trigger names are returned, upper-cased. The
    // sequence, EXECUTE BLOCK and GRANT yield none.
    EXPECT_EQ(esquema::objetosDeGuion(guion), (std::vector<std::string>{"VX_UNO", "DOS", "TR_TRES"}));
    const auto& todos = esquema::objetosDeProcedimientos();
    for (const auto& esencial : esquema::objetosEsenciales())
        EXPECT_NE(std::find(todos.begin(), todos.end(), esencial), todos.end()) << esencial;
    EmpresaPrueba empresa(NivelEmpresa::Captura);
    // objetosFaltantes returns only the given names that the database lacks.
    EXPECT_EQ(esquema::objetosFaltantes(empresa.db(), {"TR_VX_SYNC_ORDEN", "NO_EXISTE", "ORB_SYNC_ID_BI"}),
              std::vector<std::string>{"NO_EXISTE"});
}
