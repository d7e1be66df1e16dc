/*
 * Tests the settings layers. TConfigCliente is loaded from a lookup of named values with defaults
 * and limits, and the database registry tree is written and read through RegistroGlobal. The
 * settings file and its hidden replication password, password encryption, ERP folio numbering and
 * the physical inventory folio in the ERP preferences are covered too. Settings that depend on
 * marker files run inside a temporary data folder that is put back afterwards, and database tests
 * roll back their transaction.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/Carpeta.h"
#include "db/ArchivoAjustes.h"
#include "db/ConfigCliente.h"
#include "db/ContrasenaServidor.h"
#include "db/Preferencias.h"
#include "db/Registro.h"
#include "db/Trdata.h"
#include "db/Util.h"
#include "support/EmpresaPrueba.h"

using namespace vx;
using vx::pruebas::CarpetaTemporal;
using vx::pruebas::EmpresaPrueba;

namespace {

// A settings reader over a fixed map: the loader's rules without a database.
LectorAjuste lectorDe(std::map<std::string, std::string> valores) {
    // The map is copied into the lambda so the reader outlives its argument, and a name not in the
    // map reads as empty text.
    return [valores](const std::string& dato) {
        const auto v = valores.find(dato);
        return v == valores.end() ? std::string() : v->second;
    };
}

// The data folder of a test, restored afterwards.
struct CarpetaDeDatos {
    CarpetaTemporal carpeta;
    // Members are initialised before the constructor body, so the folder in use is saved before it
    // is replaced; the destructor restores it, or restores an empty path if none was set.
    std::filesystem::path anterior = carpetaDatosFijada().value_or(std::filesystem::path());
    CarpetaDeDatos() { fijaCarpetaDatos(carpeta.ruta()); }
    ~CarpetaDeDatos() { fijaCarpetaDatos(anterior); }
    // Creates an empty file of the given name in the data folder, to serve as a marker.
    void marca(const char* nombre) { std::ofstream(carpeta.ruta() / nombre) << ""; }
};

}  // namespace

TEST(ConfigCliente, ValoresPorOmisionDeUnArbolVacio) {
    CarpetaDeDatos datos;
    // With no values and no port from the settings file (0), every field takes its default.
    const TConfigCliente c = CargaConfiguracion(lectorDe({}), 0);
    EXPECT_EQ(c.puerto, 4445);
    EXPECT_EQ(c.servidor, "");
    EXPECT_EQ(c.existencias, 65);
    EXPECT_EQ(c.segundos, 60);
    EXPECT_EQ(c.tiempoReconexion, 20);
    EXPECT_FALSE(c.cerrarVexlor);
    EXPECT_EQ(c.maximoPV, 100);
    EXPECT_EQ(c.maximoCxC, 100);
    EXPECT_EQ(c.maximoExistencias, 2500);
    EXPECT_EQ(c.maximoCatalogos, 10000);
    // The loaded configuration is also kept process-wide and read back through ConfigCliente().
    EXPECT_EQ(ConfigCliente().maximoCatalogos, 10000) << "stored process-wide";
}

TEST(ConfigCliente, LimitesDeCadaAjuste) {
    CarpetaDeDatos datos;
    struct Caso {
        std::map<std::string, std::string> arbol;
        // Points to the int member that each case checks.
        int TConfigCliente::*campo;
        int esperado;
    };
    // Values under a minimum rise to it and values over a maximum drop to it. Text is read from
    // its leading digits, so "45 s" gives 45 and "abc" ends at the minimum 10. An empty maximoPV
    // keeps the default 100, while "0" rises to 1. calcular_existencias N forces existencias to 0.
    const Caso casos[] = {
        {{{"segundos", "5"}}, &TConfigCliente::segundos, 10},
        {{{"segundos", "1500"}}, &TConfigCliente::segundos, 999},
        {{{"segundos", "45 s"}}, &TConfigCliente::segundos, 45},
        {{{"segundos", "abc"}}, &TConfigCliente::segundos, 10},
        {{{"existencias", "3"}}, &TConfigCliente::existencias, 10},
        {{{"existencias", "120"}, {"calcular_existencias", "N"}}, &TConfigCliente::existencias, 0},
        {{{"TiempoReconexión", "2000"}}, &TConfigCliente::tiempoReconexion, 999},
        {{{"maximoCatalogos", "5"}}, &TConfigCliente::maximoCatalogos, 10},
        {{{"maximoPV", "0"}}, &TConfigCliente::maximoPV, 1},
        {{{"maximoPV", ""}}, &TConfigCliente::maximoPV, 100},
        {{{"maximoExistencias", "99999"}}, &TConfigCliente::maximoExistencias, 30000},
        {{{"puerto", "4500"}}, &TConfigCliente::puerto, 4500},
        {{}, &TConfigCliente::segundosMarcaSegura, 5},
        {{{"segundos_marca_segura", "0"}}, &TConfigCliente::segundosMarcaSegura, 1},
        {{{"segundos_marca_segura", "30"}}, &TConfigCliente::segundosMarcaSegura, 30},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CargaConfiguracion(lectorDe(c.arbol), 0).*c.campo, c.esperado)
            << (c.arbol.empty() ? "" : c.arbol.begin()->first);
    // A nonzero port from the settings file overrides the one in the tree.
    EXPECT_EQ(CargaConfiguracion(lectorDe({{"puerto", "4445"}}), 3051).puerto, 3051) << "the settings file wins";
    EXPECT_TRUE(CargaConfiguracion(lectorDe({{"cerrar_vexlor", "S"}}), 0).cerrarVexlor);
}

TEST(ConfigCliente, TlsEncendidoSalvoNYLaHuellaRecortada) {
    EXPECT_TRUE(CargaConfiguracion(lectorDe({}), 0).tls);
    EXPECT_TRUE(CargaConfiguracion(lectorDe({{"tls", "S"}}), 0).tls);
    // " n ", with blanks and lowercase, still turns TLS off, and the fingerprint loses its
    // surrounding blanks.
    const TConfigCliente c = CargaConfiguracion(lectorDe({{"tls", " n "}, {"huella_servidor", " AB:CD "}}), 0);
    EXPECT_FALSE(c.tls);
    EXPECT_EQ(c.huellaServidor, "AB:CD");
}

TEST(ConfigCliente, MarcaSiempreLocal) {
    CarpetaDeDatos datos;
    EXPECT_EQ(CargaConfiguracion(lectorDe({{"servidor", "oficina.ejemplo"}}), 0).servidor, "oficina.ejemplo");
    // With the marker file in the data folder, the server becomes localhost whatever the tree
    // says.
    datos.marca(kMarcaSiempreLocal);
    EXPECT_EQ(CargaConfiguracion(lectorDe({{"servidor", "oficina.ejemplo"}}), 0).servidor, "localhost");
}

TEST(Registro, EscribirCreaCarpetasYLeerGlobalNoCreaNada) {
    EmpresaPrueba empresa;
    Trdata dm;
    dm.fbDB.fileName = empresa.ruta();
    dm.fbDB.fijaParametros(pruebas::ServidorPruebas::actual().parametrosAdministrador());
    dm.fbDB.connect();
    // The test company's connection becomes the global registry RegistroGlobal works on; it is
    // uninstalled before the rollback at the end.
    instalaRegistroGlobal(&dm.fbDB);
    // Counts rows of orb_registro inside the update transaction, which is rolled back at the end.
    auto nodos = [&] {
        fb::Statement q(dm.TranUPD);
        q.setSQL("select count(*) from orb_registro");
        q.exec();
        return q.field(0u).asInt();
    };
    std::string valor = "4500";
    // A false last argument writes: the first write creates the Vexlor and Config_Cliente folders
    // and the puerto value, three nodes in all.
    RegistroGlobal("", "Vexlor", "Config_Cliente", "puerto", valor, false);
    EXPECT_EQ(nodos(), 3) << "two folders and the value";
    valor = "4600";
    RegistroGlobal("", "Vexlor", "Config_Cliente", "puerto", valor, false);
    EXPECT_EQ(nodos(), 3) << "the second write updates";
    std::string leido = "basura";
    // A true last argument reads into the string, and a missing value reads as empty, replacing
    // whatever the string held.
    RegistroGlobal("", "Vexlor", "Config_Cliente", "puerto", leido, true);
    EXPECT_EQ(leido, "4600");
    RegistroGlobal("", "Vexlor", "Config_Cliente", "no_existe", leido, true);
    EXPECT_EQ(leido, "");
    // Reading under folders that do not exist leaves the node count unchanged.
    RegistroGlobal("", "Otra", "Carpeta", "clave", leido, true);
    EXPECT_EQ(nodos(), 3) << "reading creates nothing";
    // A root value of the same name is not mistaken for a missing folder's value.
    valor = "raiz";
    // A root value takes the folder's name, Config_Cliente; reading that name under the missing
    // folder Falta must come back empty rather than find the root value.
    RegistroGlobal("", "", "", "Config_Cliente", valor, false);
    RegistroGlobal("", "Falta", "", "Config_Cliente", leido, true);
    EXPECT_EQ(leido, "");
    fb::Statement q(dm.TranUPD);
    // The Config_Cliente node that has a parent is still the folder, of type F.
    q.setSQL("select tipo from orb_registro where nombre = 'Config_Cliente' and padre_id <> 0");
    q.exec();
    EXPECT_EQ(q.field(0u).asString(), "F");
    instalaRegistroGlobal(nullptr);
    dm.TranUPD.rollback();
}

TEST(Registro, ArchivoDeAjustesGuardaLaContrasenaOcultaYPrivada) {
    CarpetaTemporal carpeta;
    // A file that does not exist yet reads successfully with defaults: replication user
    // ORB_SYNC_USER and port 0.
    ArchivoAjustes a(carpeta.ruta() / ArchivoAjustes::kNombre);
    EXPECT_TRUE(a.lee());
    EXPECT_EQ(a.usuarioReplica(), "ORB_SYNC_USER");
    EXPECT_EQ(a.puertoTcp(), 0);
    a.fija("vexlor_cliente", "empresa", "SUCURSAL_NORTE");
    a.fija("tcp", "puerto", "3051");
    a.fijaReplica("ORB_SYNC_USER", Secreto("clave secreta ñ"));
    a.escribe();
    struct stat st{};
    ASSERT_EQ(::stat(a.ruta().c_str(), &st), 0);
    // The written file can be read and written only by its owner.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream f(a.ruta());
    const std::string contenido((std::istreambuf_iterator<char>(f)), {});
    // The password does not appear as plain text in the file.
    EXPECT_EQ(contenido.find("secreta"), std::string::npos);

    // A second reader of the same path gets every value back, the password included.
    ArchivoAjustes b(a.ruta());
    EXPECT_TRUE(b.lee());
    EXPECT_EQ(b.empresa(), "SUCURSAL_NORTE");
    EXPECT_EQ(b.puertoTcp(), 3051);
    EXPECT_EQ(b.passwordReplica().valor(), "clave secreta ñ");
}

TEST(Registro, ContrasenaIdaYVueltaDistintaCadaVez) {
    // The cases include the empty password and bytes outside ASCII.
    for (const char* p : {"", "x", "Contraseña del servidor 123", "\x01\xFF"}) {
        const std::string a = CifraContrasena(Secreto(p)), b = CifraContrasena(Secreto(p));
        EXPECT_EQ(DescifraContrasena(a).valor(), p);
        EXPECT_EQ(DescifraContrasena(b).valor(), p);
        // Two draws of the random start coincide once in 256: of four
        // encodings, all alike only once in about 16 million.
        if (*p) {
            bool distinta = a != b;
            // Two more encodings are compared against the first, making four draws in all.
            for (int i = 0; i < 2; ++i) distinta = distinta || CifraContrasena(Secreto(p)) != a;
            EXPECT_TRUE(distinta) << p;
        }
    }
    // Malformed encodings throw invalid_argument.
    EXPECT_THROW(DescifraContrasena("zz"), std::invalid_argument);
    EXPECT_THROW(DescifraContrasena("kQ#"), std::invalid_argument);
}

TEST(Registro, FoliosDelErp) {
    struct Caso {
        const char* folio;
        const char* visible;
        const char* relleno;
        const char* siguiente;
    };
    // A folio is a prefix plus a number padded with zeros to nine characters. The visible form
    // drops the zeros, the padded form puts them back, and the next folio adds one while keeping
    // the width. An all-zero number shows as a single 0, as in AB0.
    for (const Caso& c : {Caso{"A00000123", "A123", "A00000123", "A00000124"}, Caso{"A123", "A123", "A00000123", "A00000124"},
                          Caso{"000000045", "45", "000000045", "000000046"}, Caso{"IF9", "IF9", "IF0000009", "IF0000010"},
                          Caso{"AB0000000", "AB0", "AB0000000", "AB0000001"}}) {
        EXPECT_EQ(FolioVisible(c.folio), c.visible) << c.folio;
        EXPECT_EQ(FolioRelleno(c.folio), c.relleno) << c.folio;
        EXPECT_EQ(SiguienteFolio(c.folio), c.siguiente) << c.folio;
    }
}

TEST(Registro, FolioDeInventarioFisicoEnLasPreferenciasDelErp) {
    EmpresaPrueba empresa;
    // A write, no-wait, read-committed transaction, rolled back at the end so the company is left
    // unchanged.
    fb::Transaction t(empresa.db(), {"write", "nowait", "read_committed", "rec_version"});
    escribeFolioInventarioFisico(t, "IF12");
    // The second write replaces the first, and the read returns the padded form.
    escribeFolioInventarioFisico(t, "IF13");
    EXPECT_EQ(leeFolioInventarioFisico(t), "IF0000013");
    fb::Statement q(t);
    // Exactly the two preference entries exist under PreferenciasEmpresa, all with positive ids.
    q.setSQL("select count(*), min(r.elemento_id) > 0 from registry r join registry p on p.elemento_id = r.padre_id"
             " where p.nombre = 'PreferenciasEmpresa' and r.nombre in ('SIG_FOLIO_INVFIS', 'FOLIO_AUTOM_INVFIS')");
    q.exec();
    EXPECT_EQ(q.field(0u).asInt(), 2);
    EXPECT_TRUE(q.field(1u).asBool());
    t.rollback();
}

// Without a data folder the settings file reads as missing and is never
// written to the current directory.
TEST(ArchivoAjustes, SinCarpetaDeDatosNoUsaElDirectorioActual) {
    CarpetaDeDatos guarda;  // restores the folder afterwards
    const auto anteriorActual = std::filesystem::current_path();
    // The working directory moves into the temporary folder, so any write that fell back to it
    // would show up there.
    std::filesystem::current_path(guarda.carpeta.ruta());
    // Clears the data folder; the guard restores the previous one when the scope ends.
    fijaCarpetaDatos({});
    ArchivoAjustes ini;
    EXPECT_TRUE(ini.lee());
    EXPECT_EQ(ini.conexion(), "");
    ini.fija("vexlor_cliente", "conexion", "Principal");
    // Writing without a data folder throws instead of using the current directory.
    EXPECT_THROW(ini.escribe(), std::runtime_error);
    // The working directory is put back before the temporary folder is removed at scope end.
    std::filesystem::current_path(anteriorActual);
    // Nothing was written into the folder that served as the current directory.
    EXPECT_TRUE(std::filesystem::is_empty(guarda.carpeta.ruta()));
}
