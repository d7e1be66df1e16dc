/*
 * Exercises the structure installer against a throwaway company database and then inspects its
 * log, its rejection reason, the settings file and the database catalog. Each test builds an
 * Instalacion, whose constructor points the data folder at a temporary directory and names a
 * replication user for this process. The test then calls corre() one or more times. The destructor
 * drops that user and restores the previous folder and replication user, so one test's state does
 * not leak into the next. replicaComoUsuario checks that the installed capture queues an ERP
 * user's writes into orb_sync_id but not the replication user's.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Carpeta.h"
#include "db/ArchivoAjustes.h"
#include "db/Proceso.h"
#include "support/VersionesEstructura.h"
#include "support/Consultas.h"
#include "schema/AltaUsuarioReplica.h"
#include "schema/Estructura.h"
#include "schema/InstalacionConsola.h"
#include "schema/Instalador.h"
#include "schema/VerificaBase.h"
#include "schema/captura/DisparadoresCaptura.h"
#include "support/EmpresaPrueba.h"
#include "support/UsuarioPrueba.h"

using namespace vx;
using vx::pruebas::EmpresaPrueba;
using vx::pruebas::filas;
using vx::pruebas::NivelEmpresa;

namespace {

// A run of the installer with its log, a data folder for the settings file
// and a replication user of its own (dropped at the end).
struct Instalacion {
    EmpresaPrueba empresa{NivelEmpresa::Erp};
    pruebas::CarpetaTemporal datos;
    // Read before the constructor changes the folder so the destructor can restore it; it is an
    // empty path when none was set.
    std::filesystem::path carpetaAnterior = carpetaDatosFijada().value_or(std::filesystem::path());
    // The process id keeps separate test processes apart, but two Instalacion objects in one
    // process get the same name, which the two-company test relies on.
    std::string usuario = "VX_INSTALA_" + std::to_string(::getpid());
    std::vector<std::string> log;
    // Passed to the installer on every corre(), so a test can switch it between runs.
    bool nuevaContrasena = false;
    // Handed to the installer as CPass; it starts as the test server's administrator password, and
    // a test may replace it to make user creation fail.
    Secreto administrador{pruebas::ServidorPruebas::actual().password};
    // Both outcome fields hold what the last corre() left; they are copied out because the
    // installer object dies with that call.
    esquema::InstaladorEstructura::Rechazo rechazo{};
    bool faltaUsuario = false;

    Instalacion() {
        // The installer writes its settings file here, and ArchivoAjustes::lee later reads it from
        // the same place.
        fijaCarpetaDatos(datos.ruta());
        // Only the name is known up front; the empty secret leaves the installer to generate or
        // receive the password.
        fijaUsuarioReplica({usuario, Secreto()});
    }
    ~Instalacion() {
        try {
            // Failure is swallowed because the user may already be gone, for example when a second
            // instance with the same name dropped it first.
            empresa.db().ejecutaDirecto("drop user " + usuario);
        } catch (const fb::Error&) {
        }
        fijaUsuarioReplica({});
        fijaCarpetaDatos(carpetaAnterior);
    }
    bool corre() {
        // A fresh installer per run, so only the database, the settings file and the global
        // replication user carry over between runs.
        esquema::InstaladorEstructura instalador(empresa.db());
        instalador.CPass = administrador;
        instalador.rLog = [this](const std::string& l) { log.push_back(l); };
        instalador.nuevaContrasenaReplica = nuevaContrasena;
        // actualizaDB's result is the test's pass or fail signal; rechazo and faltaUsuario are
        // read afterwards to explain it.
        const bool hecho = instalador.actualizaDB();
        rechazo = instalador.rechazo;
        faltaUsuario = instalador.faltaUsuario;
        return hecho;
    }
    // Substring match over every collected line, so a fragment of a message is enough.
    bool dijo(const std::string& parte) const {
        for (const auto& l : log)
            if (l.find(parte) != std::string::npos) return true;
        return false;
    }
};

// Counts overlapping matches because the search resumes one past each hit; for example "aaa"
// contains "aa" twice.
int cuenta(const std::string& texto, const std::string& parte) {
    int n = 0;
    for (auto p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
    return n;
}

// The replication user works through the ERP's role; its writes are not
// queued, an ERP user's are.
void replicaComoUsuario(Instalacion& i, const Secreto& password) {
    fb::Database& db = i.empresa.db();
    // Capture must be on for ARTICULOS, or neither insert below could be queued.
    esquema::activaCaptura(db, "ARTICULOS", true);
    // A separate attachment that logs in as the replication user with the ERP role, using the
    // password under test.
    fb::Database replica;
    replica.fileName = i.empresa.ruta();
    replica.fijaParametros({"lc_ctype=ISO8859_1", "user_name=" + i.usuario, "password=" + password.valor(),
                            "sql_role_name=USUARIO_MICROSIP"});
    replica.connect();
    // Confirms the role was actually granted rather than silently dropped.
    EXPECT_EQ(filas(replica, "select current_role from rdb$database"), "USUARIO_MICROSIP");
    EXPECT_EQ(pruebas::error(replica, "insert into articulos (articulo_id, nombre) values (-1, 'Desde el servidor')"), "");
    pruebas::UsuarioPrueba erp(db);
    erp.otorgaRolErp();
    auto comoErp = erp.conecta(i.empresa.ruta());
    EXPECT_EQ(pruebas::error(*comoErp, "insert into articulos (articulo_id, nombre) values (-1, 'En la sucursal')"), "");
    // Only the ERP user's row may appear among the tabla_id 1 entries; on failure the whole queue
    // is printed.
    EXPECT_EQ(filas(db, "select a.nombre from orb_sync_id x join articulos a on a.articulo_id = x.id"
                        " where x.tabla_id = 1 order by x.orb_sync_id"),
              "En la sucursal") << filas(db, "select * from orb_sync_id");
}

}  // namespace

TEST(Instalador, InstalaTodoDosVecesYElUsuarioNoSeCaptura) {
    Instalacion i;
    // On failure, shows the installer's last log line.
    ASSERT_TRUE(i.corre()) << (i.log.empty() ? "" : i.log.back());
    EXPECT_TRUE(i.dijo("* Terminado *"));
    EXPECT_TRUE(i.dijo(" - Se creó el usuario de Vexlor"));
    fb::Database& db = i.empresa.db();
    std::string mensaje;
    // Expects 1 after a full install; other tests expect 2 after an interrupted run and 0 once a
    // branch is registered.
    EXPECT_EQ(esquema::VerificaBase(db, mensaje), 1) << mensaje;
    // The root Cliente_DB entry is the structure stamp and must equal the current version.
    EXPECT_EQ(filas(db, "select valor from orb_registro where nombre = 'Cliente_DB' and padre_id = 0"), pruebas::versionActual());

    // The generated password is kept in the settings file, readable by its owner only.
    ArchivoAjustes ajustes;
    ASSERT_TRUE(ajustes.lee());
    EXPECT_EQ(ajustes.usuarioReplica(), i.usuario);
    const Secreto password = ajustes.passwordReplica();
    EXPECT_GE(password.valor().size(), 20u);
    struct stat st{};
    ASSERT_EQ(::stat(ajustes.ruta().c_str(), &st), 0);
    // Masking with 0777 keeps only the permission bits; 0600 is read and write for the owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A second run: nothing twice.
    i.log.clear();
    ASSERT_TRUE(i.corre());
    EXPECT_TRUE(i.dijo(" - El usuario de Vexlor ya existe; conserva su contraseña"));
    const std::string fuente = filas(db, "select rdb$procedure_source from rdb$procedures"
                                         " where rdb$procedure_name = 'GENPOL_DOC_CC_ALTA_CFDI_CARGOS'");
    // Exactly one guard line means the second run did not add the replication user's exit a second
    // time.
    EXPECT_EQ(cuenta(fuente, "if (current_user='" + i.usuario + "') then exit;"), 1) << fuente;
    EXPECT_GT(std::stoi(filas(db, "select count(*) from rdb$triggers where rdb$trigger_name starting with 'TR_SYNC_'")), 100);

    // Uses the password read back from the settings file, proving that file holds the working one.
    replicaComoUsuario(i, password);
}

TEST(Instalador, UnBloqueoDetieneLaInstalacionConElReporte) {
    Instalacion i;
    // Another connection has an ERP procedure the installer guards open.
    fb::Database otra;
    otra.fileName = i.empresa.ruta();
    otra.fijaParametros(pruebas::ServidorPruebas::actual().parametrosAdministrador());
    otra.connect();
    // An open transaction that has run the procedure keeps it in use, so the installer cannot
    // alter it.
    fb::Transaction t(otra, pruebas::kEscritura);
    fb::Statement q(t);
    q.setSQL("select * from IMPTOCC_IMPTO_PAGO_CARGO(-1, -1, current_date, 0, 'N', 0)");
    q.exec();
    EXPECT_FALSE(i.corre());
    EXPECT_TRUE(i.dijo("No fue posible actualizar el procedimiento IMPTOCC_IMPTO_PAGO_CARGO"));
    // The report names the user holding the object.
    EXPECT_TRUE(i.dijo(" Usuario: "));
    EXPECT_FALSE(i.dijo("* Terminado *"));
    // Rolled back only after the installer ran, so the lock is in place for the whole run.
    t.rollback();
    std::string mensaje;
    EXPECT_EQ(esquema::VerificaBase(i.empresa.db(), mensaje), 2) << "no stamp after an interrupted run";
}

TEST(Instalador, DatosAdicionalesDuplicadosSoloLlevanSusCambios) {
    Instalacion i;
    ASSERT_TRUE(i.corre());
    fb::Database& db = i.empresa.db();
    // One article with two extra-data rows, VIEJO and NUEVO, both on the same table and element.
    ASSERT_EQ(pruebas::error(db, "insert into articulos (articulo_id, nombre) values (-1, 'Con datos')"), "");
    const std::string articulo = filas(db, "select articulo_id from articulos where nombre = 'Con datos'");
    for (const char* clave : {"VIEJO", "NUEVO"})
        ASSERT_EQ(pruebas::error(db, "insert into datos_adicionales (datos_adicionales_id, nom_tabla, elem_id, tipo_reg, clave)"
                                     " values (-1, 'ARTICULOS', " + articulo + ", 1, '" + clave + "')"),
                  "");
    // Queues both extra-data rows under tabla_id 63, then one entry with an id no inserted row
    // has: three entries before the second run.
    ASSERT_EQ(pruebas::error(db, "insert into orb_sync_id (tabla_id, id, d_tipo) select 63, datos_adicionales_id, 'U'"
                                 " from datos_adicionales where elem_id = " + articulo),
              "");
    ASSERT_EQ(pruebas::error(db, "insert into orb_sync_id (tabla_id, id, d_tipo) values (63, 999999, 'U')"), "");
    ASSERT_TRUE(i.corre());
    // After the rerun only NUEVO remains, and the count of tabla_id 63 entries goes from three to
    // two.
    EXPECT_EQ(filas(db, "select clave from datos_adicionales where elem_id = " + articulo), "NUEVO");
    EXPECT_EQ(filas(db, "select count(*) from orb_sync_id where tabla_id = 63"), "2") << "the other changes stay";
}

// A trigger on a table this ERP version lacks is skipped and reported; the
// rest installs, the structure is stamped, and the start-up check names what
// is missing without holding replication back.
TEST(Instalador, UnObjetoSinSuTablaSeOmiteYSeReporta) {
    Instalacion i;
    fb::Database& db = i.empresa.db();
    // Dropped before the install, so every object that refers to this table fails to compile.
    pruebas::ejecuta(db, "drop table comprom_articulos");
    ASSERT_TRUE(i.corre()) << (i.log.empty() ? "" : i.log.back());
    // The skip is logged with the script name and line.
    EXPECT_TRUE(i.dijo("<> procedimientos.sql, línea "));
    EXPECT_EQ(filas(db, "select valor from orb_registro where nombre = 'Cliente_DB' and padre_id = 0"), pruebas::versionActual());
    // A procedure unrelated to the dropped table is still created.
    EXPECT_EQ(filas(db, "select count(*) from rdb$procedures where rdb$procedure_name = 'DESAPLICA_FAC_PV'"), "1");
    // With a branch row present, VerificaBase returns 0 while its message still lists the missing
    // trigger.
    pruebas::ejecuta(db, "insert into orb_sync_sucursales (sucursal_id, nombre, tipo, estatus) values (1, 'Matriz', 'P', 'A')");
    std::string mensaje;
    EXPECT_EQ(esquema::VerificaBase(db, mensaje), 0) << mensaje;
    EXPECT_NE(mensaje.find(": TR_ORB_COMPROM_ARTICULOS."), std::string::npos) << mensaje;
}

// A branch's structure never goes into head office's database, nor over a
// newer one; nothing is changed and the command line says which.
TEST(Instalador, RechazaLaBaseDelServidorYUnaEstructuraMasNueva) {
    Instalacion i;
    fb::Database& db = i.empresa.db();
    // Creates the installer's own tables so orb_registro exists without a full install.
    esquema::creaTablas(db);
    struct Caso {
        const char* nombre;
        std::string valor;
        esquema::InstaladorEstructura::Rechazo rechazo;
        int salida;
        std::string dice;
    };
    const Caso casos[] = {
        {"Server_DB", pruebas::versionActual(), esquema::InstaladorEstructura::Rechazo::BaseDeServidor, 3,
         "configurada como Servidor Vexlor"},
        {"Cliente_DB", pruebas::versionPosterior(), esquema::InstaladorEstructura::Rechazo::EstructuraMasNueva, 4,
         "más nueva que la " + pruebas::versionActual()},
    };
    for (const Caso& c : casos) {
        // Clears every root entry so each case has exactly one stamp.
        pruebas::ejecuta(db, "delete from orb_registro where padre_id = 0");
        pruebas::ejecuta(db, std::string("insert into orb_registro (nombre, tipo, padre_id, valor) values ('") + c.nombre +
                                 "', 'V', 0, '" + c.valor + "')");
        i.log.clear();
        EXPECT_FALSE(i.corre()) << c.nombre;
        EXPECT_EQ(i.rechazo, c.rechazo) << c.nombre;
        EXPECT_EQ(esquema::codigoSalida(i.rechazo), c.salida) << c.nombre;
        EXPECT_TRUE(i.dijo(c.dice)) << c.nombre;
        // The registry still holds only the case's entry, unchanged.
        EXPECT_EQ(filas(db, "select list(trim(nombre) || '=' || valor) from orb_registro where padre_id = 0"),
                  std::string(c.nombre) + "=" + c.valor);
        // No capture trigger was created in either case.
        EXPECT_EQ(filas(db, "select count(*) from rdb$triggers where rdb$trigger_name starting with 'TR_SYNC_'"), "0");
    }
}

// The replication user exists once per database server: a second company
// does not take it over. Without its password the install stops and says how
// to go on; given it, both companies replicate; only when asked does it get a
// new password.
TEST(Instalador, DosEmpresasDelMismoServidorConservanElUsuarioDeReplica) {
    Instalacion a;
    ASSERT_TRUE(a.corre()) << (a.log.empty() ? "" : a.log.back());
    // Read from the global that a's run left behind.
    const Secreto password = usuarioReplica().password;
    Instalacion b;
    // Same process, so both instances name the same server user.
    ASSERT_EQ(b.usuario, a.usuario);
    // Both an empty and a wrong password must stop b; after each attempt, a's login must still
    // work.
    for (const Secreto& conocida : {Secreto(), Secreto("no-es-la-suya")}) {
        fijaUsuarioReplica({b.usuario, conocida});
        b.log.clear();
        EXPECT_FALSE(b.corre());
        EXPECT_TRUE(b.dijo("ya existe en el servidor de Firebird")) << b.log.back();
        EXPECT_TRUE(b.dijo("--nueva-contrasena-replica"));
        EXPECT_TRUE(esquema::entraComoUsuario(a.empresa.ruta(), a.usuario, password)) << "the first company keeps its link";
    }
    // With the real password, b reuses the user instead of failing.
    fijaUsuarioReplica({b.usuario, password});
    ASSERT_TRUE(b.corre()) << b.log.back();
    EXPECT_TRUE(b.dijo(" - El usuario de Vexlor ya existe; conserva su contraseña"));
    replicaComoUsuario(a, password);
    replicaComoUsuario(b, password);

    // Only this flag makes the installer replace an existing user's password.
    b.nuevaContrasena = true;
    ASSERT_TRUE(b.corre()) << b.log.back();
    EXPECT_TRUE(b.dijo(" - Se cambió la contraseña del usuario de Vexlor"));
    const Secreto nueva = usuarioReplica().password;
    EXPECT_NE(nueva.valor(), password.valor());
    // The old password no longer logs in, and the new one read from the global does.
    EXPECT_FALSE(esquema::entraComoUsuario(b.empresa.ruta(), b.usuario, password));
    EXPECT_TRUE(esquema::entraComoUsuario(b.empresa.ruta(), b.usuario, nueva));
}

// The security service refuses the administrator: the upgrade still
// completes, says why, and leaves the user to be created by hand ("Usuario
// Vexlor"); the password it was given is not in the log.
TEST(Instalador, SinUsuarioDeReplicaTerminaYLoSenala) {
    Instalacion i;
    // A wrong administrator password makes the security service refuse user creation.
    i.administrador = Secreto("no-es-la-del-administrador");
    ASSERT_TRUE(i.corre()) << (i.log.empty() ? "" : i.log.back());
    EXPECT_TRUE(i.faltaUsuario);
    EXPECT_TRUE(i.dijo("Error al crear el usuario de Vexlor")) << i.log.back();
    // The rejected password must not leak into any log line.
    EXPECT_FALSE(i.dijo("no-es-la-del-administrador"));
}
