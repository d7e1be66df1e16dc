/*
 * Tests the ERP command-line tool in two layers. leeOrden and cadenaConexion are checked directly
 * on argument lists. Then the built executable is run through a shell against the test server to
 * create a demo company and a configuration database and verify them. The process tests reach the
 * server with the host, port and user of ServidorPruebas and pass the password through a file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>

#include "LineaComandos.h"
#include "support/ServidorPruebas.h"

using namespace vx;
using namespace vx::erp;

TEST(LineaComandosErp, LeeCadaAccionConSusOpciones) {
    struct Caso {
        std::vector<std::string> argumentos;
        Accion accion;
        std::string ruta;
        std::size_t articulos;  // 0: none
        std::uint32_t semilla;
        std::vector<std::string> empresas;
    };
    // Options may come before the action. --help wins over an otherwise valid order. demo takes
    // the item count as a positional argument, while crear-empresa takes it from --demo.
    const Caso casos[] = {
        {{}, Accion::Ayuda, "", 0, 0, {}},
        {{"crear-empresa", "/d/a.fdb", "--help"}, Accion::Ayuda, "", 0, 0, {}},
        {{"crear-empresa", "/d/a.fdb"}, Accion::CrearEmpresa, "/d/a.fdb", 0, 0, {}},
        {{"crear-empresa", "/d/a.fdb", "--demo", "500", "--semilla", "7"}, Accion::CrearEmpresa, "/d/a.fdb", 500, 7, {}},
        {{"--semilla", "2", "demo", "/d/a.fdb", "100"}, Accion::Demo, "/d/a.fdb", 100, 2, {}},
        {{"crear-config", "/d/System/Config.fdb", "Matriz", "Sucursal 1"}, Accion::CrearConfig,
         "/d/System/Config.fdb", 0, 0, {"Matriz", "Sucursal 1"}},
        {{"verificar", "/d/a.fdb"}, Accion::Verificar, "/d/a.fdb", 0, 0, {}},
    };
    for (const auto& c : casos) {
        const Orden o = leeOrden(c.argumentos);
        EXPECT_EQ(o.accion, c.accion) << c.argumentos.size();
        EXPECT_EQ(o.ruta, c.ruta);
        // articulos is optional; 0 stands for an unset value on both sides of the comparison.
        EXPECT_EQ(o.articulos.value_or(0), c.articulos);
        EXPECT_EQ(o.semilla, c.semilla);
        EXPECT_EQ(o.empresas, c.empresas);
    }
}

TEST(LineaComandosErp, RechazaLoQueNoPuedeHacer) {
    const std::pair<std::vector<std::string>, const char*> casos[] = {
        {{"crear-empresa"}, "Falta la ruta de la base de datos"},
        {{"borrar", "/d/a.fdb"}, "Acción desconocida: borrar"},
        {{"crear-config", "/d/c.fdb"}, "Falta al menos una empresa"},
        {{"demo", "/d/a.fdb"}, "demo espera la ruta y el número de artículos"},
        {{"demo", "/d/a.fdb", "diez"}, "demo espera un número entre 1 y 10000000: diez"},
        {{"crear-empresa", "/d/a.fdb", "--demo"}, "Falta el valor de --demo"},
        {{"crear-empresa", "/d/a.fdb", "--puerto", "70000"}, "--puerto espera un número entre 1 y 65535: 70000"},
        {{"verificar", "/d/a.fdb", "--demo", "5"}, "--demo es de crear-empresa"},
        {{"verificar", "/d/a.fdb", "sobra"}, "Sobra: sobra"},
        {{"--color", "azul"}, "Opción desconocida: --color"},
        {{"--servidor", "srv"}, "Falta la acción"},
    };
    // Each list must throw ErrorUso with exactly this message; reaching ADD_FAILURE means leeOrden
    // accepted it.
    for (const auto& [argumentos, mensaje] : casos) {
        try {
            leeOrden(argumentos);
            ADD_FAILURE() << "se aceptó: " << mensaje;
        } catch (const ErrorUso& e) {
            EXPECT_EQ(std::string(e.what()), mensaje);
        }
    }
}

TEST(LineaComandosErp, CadenaDeConexion) {
    Orden o;
    o.servidor = "srv";
    o.puerto = 3051;
    // A plain path, Unix style or with a drive letter, gets the order's server and port in front.
    // A path that already names a host, with or without a port, is kept as given.
    const std::pair<const char*, const char*> casos[] = {
        {"/datos/a.fdb", "srv/3051:/datos/a.fdb"},
        {"C:\\Datos\\a.fdb", "srv/3051:C:\\Datos\\a.fdb"},
        {"otro:/datos/a.fdb", "otro:/datos/a.fdb"},
        {"otro/3052:/datos/a.fdb", "otro/3052:/datos/a.fdb"},
    };
    for (const auto& [ruta, cadena] : casos) {
        o.ruta = ruta;
        EXPECT_EQ(cadenaConexion(o), cadena);
    }
}

namespace {

struct Salida {
    int codigo;
    std::string texto;  // standard output and error
};

// Runs the executable through popen with the server options first and the test's arguments after,
// merging standard error into the captured text with 2>&1. Output is read in 4096-byte chunks
// until end of file. The code is the exit status, or -1 when pclose reports the process did not
// exit normally, such as when killed by a signal.
Salida corre(const std::string& argumentos) {
    const auto& s = pruebas::ServidorPruebas::actual();
    const std::string orden = std::string(VEXLOR_ERP_EXE) + " --servidor " + s.host + " --puerto " +
                              std::to_string(s.puerto) + " --usuario " + s.usuario + " " + argumentos + " 2>&1";
    Salida r{0, {}};
    FILE* p = popen(orden.c_str(), "r");
    std::array<char, 4096> buf;
    while (std::fgets(buf.data(), buf.size(), p)) r.texto += buf.data();
    const int estado = pclose(p);
    r.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    return r;
}

}  // namespace

TEST(ComandoErp, CreaEmpresaConDemoYConfiguracionYLasVerifica) {
    pruebas::CarpetaTemporal carpeta;
    const std::string clave = (carpeta.ruta() / "clave").string();
    {
        std::ofstream f(clave);
        f << pruebas::ServidorPruebas::actual().password << "\n";
    }
    ::chmod(clave.c_str(), 0600);
    const std::string empresa = (carpeta.ruta() / "Sucursal_1.fdb").string();
    const std::string conClave = " --password-archivo " + clave;

    auto r = corre("crear-empresa " + empresa + " --demo 20 --semilla 4" + conClave);
    EXPECT_EQ(r.codigo, 0) << r.texto;
    EXPECT_NE(r.texto.find("Empresa creada: "), std::string::npos) << r.texto;
    EXPECT_NE(r.texto.find("Datos de demostración: "), std::string::npos) << r.texto;

    r = corre("verificar " + empresa + conClave);
    EXPECT_EQ(r.codigo, 0) << r.texto;
    EXPECT_NE(r.texto.find("objetos del ERP que usa la replicación"), std::string::npos) << r.texto;

    // Running demo on the company that already got 20 items is refused with exit code 1.
    r = corre("demo " + empresa + " 20" + conClave);
    EXPECT_EQ(r.codigo, 1) << r.texto;
    EXPECT_NE(r.texto.find("ya tiene artículos"), std::string::npos) << r.texto;

    const std::string config = (carpeta.ruta() / "Config.fdb").string();
    // The names after the path become the companies listed in the configuration database.
    r = corre("crear-config " + config + " Sucursal_1 Matriz" + conClave);
    EXPECT_EQ(r.codigo, 0) << r.texto;
    r = corre("verificar " + config + conClave);
    EXPECT_EQ(r.codigo, 1) << "la configuración no es una empresa";

    // A password file that does not exist gives exit code 2, distinct from the 1 of a refused
    // action.
    r = corre("verificar " + empresa + " --password-archivo " + (carpeta.ruta() / "no_existe").string());
    EXPECT_EQ(r.codigo, 2) << r.texto;
}
