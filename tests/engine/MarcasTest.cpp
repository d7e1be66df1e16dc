#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "core/Texto.h"
#include "engine/MotorPrueba.h"
#include "engine/extraccion/MarcaCompromisos.h"
#include "support/UsuarioPrueba.h"
#include "support/Consultas.h"
#include "support/ServidorPruebas.h"

using namespace vx;
using namespace std::chrono_literals;
using vx::pruebas::Fila;
using vx::pruebas::kSucursalPrueba;
using vx::pruebas::leeTodas;
using vx::pruebas::marcasDe;
using vx::pruebas::MotorPrueba;

namespace {

using Reloj = std::chrono::steady_clock;

// A clock the test moves; waiting moves it too.
struct RelojPrueba {
    Reloj::time_point ahora{};
    std::vector<std::chrono::milliseconds> esperas;
    VigiaMarcas vigia(std::chrono::milliseconds intervalo) {
        return VigiaMarcas(
            intervalo, [this] { return ahora; },
            [this](std::chrono::milliseconds t) {
                esperas.push_back(t);
                ahora += t;
            });
    }
};

// A SYSDBA connection of its own.
std::unique_ptr<fb::Database> conexionAdministrador(const std::string& ruta) {
    auto db = std::make_unique<fb::Database>();
    db->fileName = ruta;
    db->fijaParametros(pruebas::ServidorPruebas::actual().parametrosAdministrador());
    db->connect();
    return db;
}

Fila marcaGuardada(MotorPrueba& m, int tabla) {
    const auto f = m.filas("select max_vexlor, completa, error from orb_sync_tmax where sucursal_id = " +
                           std::to_string(kSucursalPrueba) + " and tabla_id = " + std::to_string(tabla));
    return f.empty() ? Fila{{"sin fila", ""}} : f.front();
}

}  // namespace

TEST(VigiaMarcas, LaLecturaMasRecienteQueYaTieneElIntervalo) {
    RelojPrueba reloj;
    VigiaMarcas v = reloj.vigia(1000ms);
    std::int64_t generador = 10;
    auto lee = [&] { return generador; };
    EXPECT_EQ(v.marca(lee), 10) << "the first reading, once it is old enough";
    EXPECT_EQ(reloj.esperas, std::vector<std::chrono::milliseconds>{1000ms});
    generador = 15;
    reloj.ahora += 300ms;
    EXPECT_EQ(v.marca(lee), 10) << "the reading of 300 ms ago is too recent";
    generador = 20;
    reloj.ahora += 1100ms;
    EXPECT_EQ(v.marca(lee), 15);
    EXPECT_EQ(reloj.esperas.size(), 1u) << "no wait while an old enough reading exists";
    generador = 21;
    EXPECT_EQ(reloj.vigia(0ms).marca(lee), 21) << "without an interval, the value now";
}

// An interval longer than the server's time-out is waited in pieces, with
// the link's keep-alive between them.
TEST(VigiaMarcas, EsperaLargaConLatido) {
    RelojPrueba reloj;
    VigiaMarcas v = reloj.vigia(VigiaMarcas::kTramoMaximo * 2 + 500ms);
    int latidos = 0;
    EXPECT_EQ(v.marca([] { return std::int64_t{7}; }, [&] { ++latidos; }), 7);
    EXPECT_EQ(reloj.esperas,
              (std::vector<std::chrono::milliseconds>{VigiaMarcas::kTramoMaximo, VigiaMarcas::kTramoMaximo, 500ms}));
    EXPECT_EQ(latidos, 2);
}

TEST(Marcas, AcuseDelServidor) {
    MotorPrueba m;
    m.encola(2000, 1, 'U');
    const int configuracion = m.encola(2000, 2, 'U');
    m.sql->MarcaSegura();  // the pass's list
    m.encola(2000, 3, 'U');  // after it: acknowledged by a later pass
    m.sql->cotaMarcas.anota(5, 12);  // what was sent of table 5
    struct Caso {
        std::vector<std::string> prm;
        int tabla;
        Fila esperado;
        const char* linea;  // expected in the log, or null
    };
    const Caso casos[] = {
        {{"2", "5", "10", "3"}, 5, {{"MAX_VEXLOR", "10"}}, "  3 registros"},
        {{"2", "5", "7", "1"}, 5, {{"MAX_VEXLOR", "10"}}, "  1 registro"},  // a mark never goes down
        {{" 2", "5 ", "12"}, 5, {{"MAX_VEXLOR", "12"}}, nullptr},
        {{"2", "5", "-1"}, 5, {{"MAX_VEXLOR", "12"}}, nullptr},  // ends the complete resend below
        {{"2", "2000", "999"}, 2000, {{"MAX_VEXLOR", std::to_string(configuracion)}}, nullptr},
        {{"2", "1100", "5"}, 1100, {{"sin fila", ""}}, nullptr},
        {{"2", "6", "1e3"}, 6, {{"sin fila", ""}}, "MX: marca inválida del servidor"},
        {{"2", "6; delete from orb_sync_tmax", "4"}, 6, {{"sin fila", ""}}, "MX: marca inválida del servidor"},
        {{"2", "6"}, 6, {{"sin fila", ""}}, "MX: marca inválida del servidor"},
    };
    for (const Caso& c : casos) {
        const std::string marca = c.prm.size() > 2 ? c.prm[2] : "";
        if (marca == "-1") m.ejecuta("update orb_sync_tmax set completa = 1, error = current_timestamp");
        m.sql->MarcaMax(c.prm);
        EXPECT_EQ(marcaGuardada(m, c.tabla), c.esperado) << c.prm[1] << " " << marca;
        if (c.linea) {
            EXPECT_TRUE(m.log.contiene(c.linea)) << c.linea;
        }
    }
}

// A mark is accepted only up to the highest one sent for the table on this
// connection: anything else was never sent, and would stop the table.
TEST(Marcas, UnaMarcaMayorQueLaEnviadaSeIgnoraYSeRegistra) {
    MotorPrueba m;
    m.sql->cotaMarcas.anota(7, 20);
    m.sql->cotaMarcas.anota(7, 15);  // a lower one leaves the bound
    struct Caso {
        int tabla;
        const char* marca;
        Fila esperado;
        const char* linea;
    };
    const Caso casos[] = {
        {7, "25", {{"sin fila", ""}}, "Se ignora la marca 25 de la tabla 7: la más alta enviada es 20"},
        {8, "3", {{"sin fila", ""}}, "Se ignora la marca 3 de la tabla 8: no se enviaron datos de ella"},
        {7, "20", {{"MAX_VEXLOR", "20"}}, nullptr},
        {7, "9999999999", {{"MAX_VEXLOR", "20"}}, "Se ignora la marca 9999999999 de la tabla 7"},
    };
    for (const Caso& c : casos) {
        m.sql->MarcaMax({std::to_string(pruebas::kSucursalPrueba), std::to_string(c.tabla), c.marca});
        EXPECT_EQ(marcaGuardada(m, c.tabla), c.esperado) << c.tabla << " " << c.marca;
        if (c.linea) {
            EXPECT_TRUE(m.log.contiene(c.linea)) << c.linea;
        }
    }
}

// The repair command forgets the marks of one table or of every table of a
// branch, and says which it forgot.
TEST(Marcas, ReiniciarMarcasOlvidaLasDeLaSucursalYDiceCuales) {
    MotorPrueba m;
    const std::string suc = std::to_string(pruebas::kSucursalPrueba);
    m.catalogo(11, "ARTICULOS", "Catalogos", 1, 1);
    m.catalogo(12, "CLIENTES", "Catalogos", 1, 2);
    m.catalogo(13, "LINEAS_ARTICULOS", "Catalogos", 1, 3);
    const auto tablas = m.filas("select id, nombre from orb_sync_tablas where id between 11 and 13 order by id");
    ASSERT_EQ(tablas.size(), 3u);
    for (const auto& t : tablas)
        m.ejecuta("insert into orb_sync_tmax (sucursal_id, tabla_id, max_vexlor) values (" + suc + ", " + t.at("ID") +
                  ", 4" + t.at("ID") + ")");
    m.ejecuta("insert into orb_sync_tmax (sucursal_id, tabla_id, max_vexlor) values (" + suc + " + 1, " +
              tablas[0].at("ID") + ", 7)");
    const std::string id = tablas[1].at("ID"), nombre = recorta(tablas[1].at("NOMBRE"));

    EXPECT_EQ(m.sql->reiniciaMarcas(pruebas::kSucursalPrueba, nombre), 1) << "by name";
    EXPECT_TRUE(m.log.contiene("Marca reiniciada: sucursal " + suc + ", tabla " + id + " " + nombre + " (marca 4" + id + ")"));
    EXPECT_EQ(m.sql->reiniciaMarcas(pruebas::kSucursalPrueba, "no_existe'; delete from orb_sync_tmax"), -1);
    EXPECT_TRUE(m.log.contiene("no está en el catálogo de replicación"));
    EXPECT_EQ(m.sql->reiniciaMarcas(pruebas::kSucursalPrueba, ""), 2) << "every table of the branch";
    EXPECT_EQ(m.filas("select sucursal_id, tabla_id from orb_sync_tmax").size(), 1u) << "other branches keep theirs";
    EXPECT_EQ(m.sql->reiniciaMarcas(pruebas::kSucursalPrueba, id), 0) << "by id";
    EXPECT_TRUE(m.log.contiene("No había marcas que reiniciar"));
}

TEST(Marcas, ListaDeTablasConCambiosEnOrdenDeGrupo) {
    MotorPrueba m;
    m.catalogo(4, "MONEDAS", "Básicos", 1, 1);
    m.catalogo(11, "CLIENTES", "Catálogos", 2, 1);
    m.catalogo(1, "ARTICULOS", "Catálogos", 2, 2);
    m.catalogo(6, "TIPOS_CLIENTES", "Catálogos", 2, 3);
    m.encola(1, 100, 'U');
    const int cliente = m.encola(11, 200, 'U');
    const int moneda = m.encola(4, 300, 'U');
    const int articulo = m.encola(1, 101, 'U');
    m.acusa(11, cliente);
    m.ejecuta("insert into orb_sync_tmax (sucursal_id, tabla_id, max_vexlor, completa) values (2, 6, 0, 1)");

    const auto lista = leeTodas(m.sql->ListaTablasReplica(kSucursalPrueba));
    ASSERT_EQ(lista.size(), 3u);
    auto fila = [](const Fila& f) { return f.at("ID") + " " + f.at("NOMBRE") + " " + f.at("RR"); };
    EXPECT_EQ(fila(lista[0]), "4 MONEDAS " + std::to_string(moneda));
    EXPECT_EQ(fila(lista[1]), "1 ARTICULOS " + std::to_string(articulo));
    EXPECT_EQ(fila(lista[2]), "6 TIPOS_CLIENTES -1") << "a complete resend with nothing queued";
    EXPECT_EQ(lista[2].at("COMPLETA"), "1");
    EXPECT_EQ(lista[0].at("ENVIA"), "S");

    const int nuevo = m.encola(11, 201, 'U');
    const auto otra = leeTodas(m.sql->ListaTablasReplica(kSucursalPrueba));
    ASSERT_EQ(otra.size(), 4u) << "a new pass sees the newest changes";
    EXPECT_EQ(fila(otra[1]), "11 CLIENTES " + std::to_string(nuevo));
}

// Marks are drawn inside the commit. A transaction held inside its commit
// keeps a mark that is not visible yet while a later one already is: a pass
// must not send (and have acknowledged) the later one before the earlier
// commit has finished. The capture triggers and the commit numbering are the
// installer's; a trigger of the test holds one transaction inside its commit
// while another connection keeps a row locked.
//
// The engine reads the watermark as the database administrator or as a user
// with only the ERP's role, as the replication user and head office's user do.
class CommitRetenido : public ::testing::TestWithParam<bool> {
protected:
    CommitRetenido() : m(pruebas::NivelEmpresa::Captura) {
        if (GetParam()) {
            usuario = std::make_unique<pruebas::UsuarioPrueba>(m.empresa.db());
            usuario->otorgaRolErp();
            m.conectaComo(usuario->nombre(), usuario->password());
        }
        clavo = m.articulo("Clavo");
        tornillo = m.articulo("Tornillo");
        fb::Database& admin = m.empresa.db();
        admin.ejecutaDirecto("create table prueba_retencion (id integer not null primary key, n integer)");
        admin.ejecutaDirecto("insert into prueba_retencion values (1, 0)");
        admin.ejecutaDirecto(
            "create trigger tr_prueba_retiene active on transaction commit position 10 as begin "
            "if (rdb$get_context('USER_TRANSACTION', 'retener') = '1') then "
            "update prueba_retencion set n = n + 1 where id = 1; end");
        m.sql->vigiaMarcas = reloj.vigia(1000ms);
    }

    // One pass for the articles: the list, the rows, the server's acknowledgement.
    std::vector<int> pasada() {
        std::vector<int> enviadas;
        for (const auto& t : leeTodas(m.sql->ListaTablasReplica(kSucursalPrueba)))
            if (t.at("ID") == "1") enviadas = marcasDe(m.filas(m.sql->getSQL(kSucursalPrueba, 1, "ARTICULOS", 0)));
        if (!enviadas.empty()) m.acusa(1, acusada = enviadas.back());
        return enviadas;
    }
    std::unique_ptr<fb::Database> conexion() { return conexionAdministrador(m.empresa.ruta()); }
    static void renombra(fb::Transaction& t, int id, const std::string& nombre) {
        fb::Statement q(t);
        q.setSQL("update articulos set nombre = :nombre where articulo_id = :id");
        q.param("nombre").setString(nombre);
        q.param("id").setInt(id);
        q.exec();
    }
    std::int64_t generador() { return m.entero("select gen_id(gen_vx_sync_orden, 0) from rdb$database"); }
    // A committed rename of `id` on a connection of its own.
    void renombraYConfirma(int id, const std::string& nombre) {
        auto rapido = conexion();
        fb::Transaction t(*rapido, pruebas::kEscritura);
        renombra(t, id, nombre);
        t.commit();
    }
    // Locks the row the test's commit trigger updates, then renames the
    // nail in a transaction whose commit runs on another thread and stays
    // inside the commit (its mark drawn) until `suelta`.
    void retieneCommit() {
        bloqueo = conexion();
        retiene = std::make_unique<fb::Transaction>(*bloqueo, pruebas::kEscritura);
        fb::Statement toma(*retiene);
        toma.setSQL("update prueba_retencion set n = n where id = 1");
        toma.exec();

        const std::int64_t antes = generador();
        lento = conexion();
        t1 = std::make_unique<fb::Transaction>(*lento, std::vector<std::string>{"write", "wait", "read_committed",
                                                                                 "rec_version"});
        // Kept until the commit ends: freeing it would wait for the busy connection.
        marca = std::make_unique<fb::Statement>(*t1);
        marca->setSQL("select rdb$set_context('USER_TRANSACTION', 'retener', '1') from rdb$database");
        marca->exec();
        marca->close();
        renombra(*t1, clavo, "Clavo largo");
        commitLento = std::async(std::launch::async, [this] { t1->commit(); });
        // The slow commit has drawn its mark once the generator moved.
        for (int i = 0; i < 3000 && generador() == antes; ++i) std::this_thread::sleep_for(10ms);
        ASSERT_EQ(generador(), antes + 1);
        retenida = static_cast<int>(antes + 1);
    }
    void suelta() {
        retiene->rollback();
        commitLento.get();
    }
    ~CommitRetenido() override {
        if (commitLento.valid()) suelta();  // a failed test still ends the held commit
        m.sql.reset();
        m.dm.fbDB.disconnect();
    }

    MotorPrueba m;
    std::unique_ptr<pruebas::UsuarioPrueba> usuario;
    RelojPrueba reloj;
    int clavo = 0, tornillo = 0, acusada = 0, retenida = 0;
    std::unique_ptr<fb::Database> bloqueo, lento;
    std::unique_ptr<fb::Transaction> retiene, t1;
    std::unique_ptr<fb::Statement> marca;
    std::future<void> commitLento;
};

TEST_P(CommitRetenido, NoPierdeSuCambio) {
    EXPECT_EQ(pasada().size(), 2u) << "the two new articles";
    retieneCommit();
    const int primera = retenida;
    renombraYConfirma(tornillo, "Tornillo fino");
    const int segunda = primera + 1;
    EXPECT_EQ(m.entero("select count(*) from orb_sync_id where vexlor_orden = " + std::to_string(segunda)), 1);
    EXPECT_EQ(m.entero("select count(*) from orb_sync_id where vexlor_orden = " + std::to_string(primera)), 0);

    // A pass that followed the visible marks would send the second and lose the first.
    EXPECT_EQ(m.entero("select max(vexlor_orden) from orb_sync_id where tabla_id = 1"), segunda);
    reloj.ahora += 1000ms;
    EXPECT_TRUE(pasada().empty()) << "nothing above the mark read before the slow commit";

    suelta();
    reloj.ahora += 1000ms;
    EXPECT_EQ(pasada(), (std::vector<int>{primera, segunda}));
    EXPECT_EQ(acusada, segunda);
    reloj.ahora += 1000ms;
    EXPECT_TRUE(pasada().empty());
    EXPECT_EQ(m.entero("select count(*) from orb_sync_id where tabla_id = 1 and vexlor_orden > " +
                       std::to_string(acusada)),
              0);
}

// A commit held far longer than the fallback interval, while later commits
// pass and passes run: the held change arrives once its commit ends, once.
TEST_P(CommitRetenido, MasLargoQueElIntervalo) {
    EXPECT_EQ(pasada().size(), 2u);
    retieneCommit();
    for (int i = 0; i < 3; ++i) {
        renombraYConfirma(tornillo, "Tornillo " + std::to_string(i));
        reloj.ahora += 5000ms;
        EXPECT_TRUE(pasada().empty()) << "pass " << i << " while the commit of mark " << retenida << " is held";
    }
    suelta();
    const std::vector<int> esperadas{retenida, retenida + 1, retenida + 2, retenida + 3};
    EXPECT_EQ(pasada(), esperadas);
    EXPECT_TRUE(pasada().empty()) << "nothing sent twice";
    EXPECT_EQ(acusada, retenida + 3);
    EXPECT_EQ(reloj.esperas, std::vector<std::chrono::milliseconds>{}) << "the registry's watermark never waits";
}

INSTANTIATE_TEST_SUITE_P(Usuarios, CommitRetenido, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "UsuarioDelErp" : "Administrador"; });

// The registry keeps only commits in progress: a read forgets those that
// ended, committed or failed inside their commit, and a failed one never holds
// the watermark. A database without the registry falls back to the interval.
TEST(MarcaCompromisos, OlvidaLosCommitsTerminados) {
    MotorPrueba m(pruebas::NivelEmpresa::Captura);
    const int clavo = m.articulo("Clavo");
    fb::Database& admin = m.empresa.db();
    admin.ejecutaDirecto(
        "create trigger tr_prueba_falla active on transaction commit position 10 as begin "
        "if (rdb$get_context('USER_TRANSACTION', 'fallar') = '1') then exception ex_eliminacion_prohibida; end");
    auto registrados = [&] {
        return m.entero("select count(*) from vx_commits_en_curso") + m.entero("select count(*) from vx_commits_hechos");
    };
    auto generador = [&] { return m.entero("select gen_id(gen_vx_sync_orden, 0) from rdb$database"); };
    EXPECT_GT(registrados(), 0) << "the article's commit registered itself";
    EXPECT_EQ(MarcaCompromisos::lee(admin), generador());
    EXPECT_EQ(registrados(), 0);

    auto otra = conexionAdministrador(m.empresa.ruta());
    fb::Transaction t(*otra, pruebas::kEscritura);
    {
        fb::Statement q(t);
        q.setSQL("update articulos set nombre = 'Clavo largo' where articulo_id = :id");
        q.param("id").setInt(clavo);
        q.exec();
        fb::Statement falla(t);
        falla.setSQL("select rdb$set_context('USER_TRANSACTION', 'fallar', '1') from rdb$database");
        falla.exec();
    }
    EXPECT_THROW(t.commit(), fb::Error);
    EXPECT_EQ(m.entero("select count(*) from vx_commits_en_curso"), 1) << "registered before the failure";
    EXPECT_EQ(MarcaCompromisos::lee(admin), generador()) << "a failed commit holds nothing";
    EXPECT_EQ(registrados(), 0);
    t.rollback();

    pruebas::EmpresaPrueba sinEstructura(pruebas::NivelEmpresa::Erp);
    EXPECT_FALSE(MarcaCompromisos::lee(sinEstructura.db()).has_value());
}
