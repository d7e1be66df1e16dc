// Head office's database must have this version's replication structure
// before the server starts or registers branches: anything else gets a
// message that says what to do, not an SQL error.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "servidor/ClavesSucursales.h"
#include "servidor/InstalaServidor.h"
#include "support/VersionesEstructura.h"
#include "support/AjustesServidorPrueba.h"
#include "support/Consultas.h"
#include "support/EmpresaPrueba.h"
#include "support/Enlace.h"
#include "support/ProgramaPrueba.h"

using namespace vx;
using namespace vx::pruebas;

TEST(InstalaServidor, SinLaEstructuraNoArrancaNiRegistraSucursales) {
    // Each case is a database level, a Server_DB stamp to write, whether the server must find the
    // database ready, and a piece of the message it must give.
    struct Caso {
        NivelEmpresa nivel;
        std::string sello;  // Server_DB, none when empty
        bool lista;
        const char* dice;
    };
    // The cases are: no replication structure, structure without a stamp, an older stamp, a later
    // version's stamp, and the current one. The empty piece in the last case matches any message.
    const Caso casos[] = {
        {NivelEmpresa::Erp, "", false, "ejecute VexlorServidor --instalar"},
        {NivelEmpresa::Estructura, "", false, "ejecute VexlorServidor --instalar"},
        {NivelEmpresa::Estructura, "000902", false, "ejecute VexlorServidor --instalar"},
        {NivelEmpresa::Estructura, pruebas::versionPosterior(), false, "más nueva que este programa"},
        {NivelEmpresa::Estructura, pruebas::versionActual(), true, ""},
    };
    for (const Caso& c : casos) {
        EmpresaPrueba oficina(c.nivel);
        // The stamp goes into orb_registro as the Server_DB value.
        if (!c.sello.empty())
            ejecuta(oficina.db(), std::string("insert into orb_registro (nombre, tipo, padre_id, valor)"
                                              " values ('Server_DB', 'V', 0, '") + c.sello + "')");
        CarpetaTemporal claves;
        auto ajustes = ajustesServidorPrueba(oficina.ruta(), "acceso");
        // The branches' key file goes in a temporary folder so registering a branch writes nowhere
        // else.
        ajustes.archivoClaves = claves.ruta() / servidor::ClavesSucursales::kNombreArchivo;
        std::string mensaje;
        EXPECT_EQ(servidor::baseServidorLista(ajustes, mensaje), c.lista) << c.sello;
        EXPECT_NE(mensaje.find(c.dice), std::string::npos) << mensaje;
        BitacoraMemoria log;
        std::ostringstream salida;
        // Registering branch 5 returns 0 on a ready database and 1 otherwise. On failure it logs
        // the same message prefixed with "<> ".
        EXPECT_EQ(servidor::altaSucursal(ajustes, 5, "Norte", log, salida), c.lista ? 0 : 1) << c.sello;
        EXPECT_EQ(log.contiene("<> " + mensaje), !c.lista) << c.sello;
    }
}

// The program itself: settings written, then a start on a database without
// the structure ends at once with the message and exit code 3.
TEST(InstalaServidor, ElProgramaNoArrancaSinLaEstructura) {
    EmpresaPrueba oficina(NivelEmpresa::Erp);
    CarpetaTemporal datos;
    const auto& s = ServidorPruebas::actual();
    ::setenv("VEXLOR_PASSWORD_BASE", s.password.c_str(), 1);
    ProgramaPrueba guarda({VEXLOR_SERVIDOR_EXE, "--dir", datos.ruta().string(), "--guarda-config", "--base-datos",
                           oficina.ruta(), "--usuario-base", s.usuario, "--direccion", "127.0.0.1", "--puerto", "0"},
                          datos.ruta() / "guarda.txt");
    ::unsetenv("VEXLOR_PASSWORD_BASE");
    // Saving settings needs no replication structure, so this run must exit with 0.
    ASSERT_EQ(guarda.espera(std::chrono::seconds(120)), 0) << guarda.salida();
    ProgramaPrueba arranca({VEXLOR_SERVIDOR_EXE, "--dir", datos.ruta().string()}, datos.ruta() / "arranca.txt");
    // The second run has only the saved settings and must stop with exit code 3.
    EXPECT_EQ(arranca.espera(std::chrono::seconds(120)), 3) << arranca.salida();
    EXPECT_NE(arranca.salida().find("ejecute VexlorServidor --instalar"), std::string::npos) << arranca.salida();
}
