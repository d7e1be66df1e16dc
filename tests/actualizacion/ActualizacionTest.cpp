// A signed build served on loopback: found, downloaded, verified, swapped in
// by the restart helper and started; and every way a build can be refused,
// with the running build left as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <thread>

#include "actualizacion/Actualizar.h"
#include "actualizacion/DownScript.h"
#include "actualizacion/Firma.h"
#include "app/plataforma/Procesos.h"
#include "support/LeeArchivo.h"
#include "support/ProgramaPrueba.h"
#include "support/PublicacionPrueba.h"

using namespace vx;
using pruebas::leeArchivo;
using pruebas::PublicacionPrueba;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Collects every message `TActualizar` reports, so a test can search them or print them all when
// an assertion fails.
struct Registro {
    std::vector<std::string> lineas;
    // The lambda captures `this`, so the `Registro` must outlive the `TActualizar` that holds this
    // callback.
    TActualizar::TProcMsg msg() {
        return [this](const std::string& t) { lineas.push_back(t); };
    }
    // Matches a substring anywhere in any line, so a case can name only the distinctive part of a
    // message.
    bool contiene(const std::string& parte) const {
        for (const auto& l : lineas)
            if (l.find(parte) != std::string::npos) return true;
        return false;
    }
    std::string todo() const {
        std::string r;
        for (const auto& l : lineas) r += l + "\n";
        return r;
    }
};

// Runs the restart command as the program's controller does; its exit code.
std::optional<int> reinicia(const PublicacionPrueba& p, const std::string& comando) {
    // The helper's own output goes to relevo.txt, which the first test prints when the exit code
    // is wrong.
    pruebas::ProgramaPrueba relevo(divideComando(comando), p.raiz.ruta() / "relevo.txt");
    EXPECT_TRUE(relevo.inicio());
    return relevo.espera(60s);
}

// The helper does not wait for a program it starts without watching it: the
// file's content once that program wrote it (or whatever it holds after 30 s).
std::string esperaSalida(const fs::path& archivo, const std::string& esperado) {
    // Polls every 50 ms at most 600 times, which is 30 s in all, and stops early once the file
    // holds the expected text.
    for (int i = 0; i < 600 && leeArchivo(archivo) != esperado; ++i) std::this_thread::sleep_for(50ms);
    return leeArchivo(archivo);
}

}  // namespace

TEST(Actualizacion, DescargaVerificaCambiaYArrancaLaNuevaVersion) {
    PublicacionPrueba p;
    Registro log;
    TActualizar actualizar(p.parametros(), log.msg());
    ASSERT_TRUE(actualizar.BuscaActualizacion()) << log.todo();
    EXPECT_EQ(actualizar.V1(), PublicacionPrueba::kVersionNueva);
    EXPECT_EQ(actualizar.cambios(), "Versión 9.0.0.1: nuevas tarifas.\n");
    EXPECT_TRUE(log.contiene("Hay una versión nueva de Vexlor: 9.0.0.1"));

    // A snapshot of installed file hashes by name, used to prove nothing changed before the
    // restart.
    const auto antes = p.instalado();
    ASSERT_TRUE(actualizar.Actualiza()) << log.todo();
    ASSERT_TRUE(actualizar.comandoReinicio());
    EXPECT_TRUE(fs::exists(actualizar.marca()));
    auto preparado = p.instalado();
    // `erase` returning 1 shows exactly one new file was added, and the rest must equal the
    // snapshot.
    EXPECT_EQ(preparado.erase("VexlorCliente.upd"), 1u);
    EXPECT_EQ(preparado, antes) << "nothing is swapped before the program ends";

    // The helper must exit 0; on failure its log is shown.
    EXPECT_EQ(reinicia(p, *actualizar.comandoReinicio()), 0) << leeArchivo(p.raiz.ruta() / "relevo.txt");
    EXPECT_EQ(leeArchivo(p.salida), "nueva " + p.salida.string() + "\n");
    EXPECT_EQ(leeArchivo(p.programa / "VexlorCliente"), leeArchivo(p.compilacion / "VexlorCliente"));
    EXPECT_EQ(leeArchivo(p.programa / "datos" / "tarifas.txt"), "tarifa 1\n");
    // Only the owner-execute bit is compared, so other permission bits do not matter here.
    EXPECT_EQ(fs::status(p.programa / "VexlorCliente").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    // The previous binary's hash, taken before the update, must match the copy kept under
    // "anterior".
    EXPECT_EQ(sha256Archivo(p.programa / kCarpetaActualizacion / "anterior" / "VexlorCliente"), antes.at("VexlorCliente"));
    // Once the swap is done, both the marker and the downloaded folder are gone.
    EXPECT_FALSE(fs::exists(actualizar.marca()));
    EXPECT_FALSE(fs::exists(actualizar.carpetaNueva()));
}

TEST(Actualizacion, UnaVersionQueNoArrancaSeRevierte) {
    // The helper must exit 1, and its log must report exit code 3, the same number passed here.
    PublicacionPrueba p(3);
    Registro log;
    TActualizar actualizar(p.parametros(), log.msg());
    ASSERT_TRUE(actualizar.BuscaActualizacion());
    const auto antes = p.instalado();
    ASSERT_TRUE(actualizar.Actualiza()) << log.todo();

    EXPECT_EQ(reinicia(p, *actualizar.comandoReinicio()), 1);
    // After the failed start the installed files match the snapshot again.
    EXPECT_EQ(p.instalado(), antes);
    // The previous build was started again, with the same arguments.
    const std::string vieja = "vieja " + p.salida.string() + "\n";
    EXPECT_EQ(esperaSalida(p.salida, vieja), vieja);
    const std::string relevo = leeArchivo(p.programa / kCarpetaActualizacion / "relevo.log");
    EXPECT_NE(relevo.find("terminó con error al arrancar (código 3)"), std::string::npos) << relevo;
    EXPECT_NE(relevo.find("se restaura la anterior"), std::string::npos) << relevo;
}

// Each case breaks one thing in a fresh publication, and then the installed files, marker and
// download folder must be as before.
TEST(Actualizacion, NadaSeInstalaSinFirmaYHashValidos) {
    struct Caso {
        const char* nombre;
        std::function<void(PublicacionPrueba&, ParametrosActualizacion&)> prepara;
        const char* motivo;
        bool hayVersionNueva = true;
    };
    // A shorthand for the published version's folder, used by most cases.
    const auto version = [](PublicacionPrueba& p) { return p.carpetaVersion(); };
    // Rewrites script_cte.firma over the current list with the given key, so a case can sign an
    // altered list.
    const auto firmaCon = [](PublicacionPrueba& p, const Secreto& llave) {
        std::ofstream(p.carpetaVersion() / "script_cte.firma") << firma(llave, leeArchivo(p.carpetaVersion() / "script_cte"));
    };
    const Caso casos[] = {
        {"archivo alterado",
         [&](PublicacionPrueba& p, auto&) { std::ofstream(version(p) / "VexlorCliente", std::ios::app) << "rm -rf ~\n"; },
         "El archivo VexlorCliente no coincide con la lista firmada"},
        {"firma de otra llave", [&](PublicacionPrueba& p, auto&) { firmaCon(p, generaLlaves().privadaPem); },
         "La firma de la actualización no es válida"},
        {"lista alterada",
         [&](PublicacionPrueba& p, auto&) {
             // Appending to the list leaves the old signature over different bytes.
             std::ofstream(version(p) / "script_cte", std::ios::app) << "del VexHelper\n";
         },
         "La firma de la actualización no es válida"},
        {"sin firma", [&](PublicacionPrueba& p, auto&) { fs::remove(version(p) / "script_cte.firma"); },
         "La actualización no está firmada"},
        {"sin llave pública configurada", [](PublicacionPrueba&, ParametrosActualizacion& a) { a.clavePublica.clear(); },
         "la llave pública del publicador no es válida"},
        {"archivo faltante", [&](PublicacionPrueba& p, auto&) { fs::remove(version(p) / "datos" / "tarifas.txt"); },
         "No se encontró: datos/tarifas.txt"},
        {"descarga cortada",
         [](PublicacionPrueba& p, auto&) { p.http->corta("vexlor2025/cte_9.0.0.1/VexlorCliente", 10); },
         "<> VexlorCliente: "},
        {"lista de otra versión",
         [&](PublicacionPrueba& p, auto&) {
             fs::rename(version(p), p.areaActualizacion() / "cte_9.0.0.2");
             std::ofstream(p.areaActualizacion() / "cliente49") << "9.0.0.2\n";
         },
         "la lista de descarga es de la versión \"9.0.0.1\", no de la 9.0.0.2"},
        {"nombre fuera de la carpeta del programa",
         [&](PublicacionPrueba& p, auto&) {
             // The extra entry is re-signed with the publisher's own key on the next line, so only
             // the path check can refuse it.
             std::ofstream(version(p) / "script_cte", std::ios::app)
                 << "dwn VexlorCliente,../fuera," << sha256Archivo(version(p) / "VexlorCliente") << ",755\n";
             firmaCon(p, p.llaves.privadaPem);
         },
         "fuera de la carpeta del programa: ../fuera"},
        {"transferencia detenida desde fuera",
         [](PublicacionPrueba&, ParametrosActualizacion& a) {
             // Static so the pointer stays valid after the lambda returns; already true, so the
             // search itself stops and reports no new version.
             static const std::atomic<bool> alto{true};
             a.detener = &alto;
         },
         "descarga cancelada", false},
        {"versión anterior a la instalada",
         [](PublicacionPrueba& p, auto&) { std::ofstream(p.areaActualizacion() / "cliente49") << "4.0.0.0\n"; },
         "El sistema está actualizado.\r\n  La versión actual es 4.12.2.0", false},
        {"versión que no es un número",
         [](PublicacionPrueba& p, auto&) { std::ofstream(p.areaActualizacion() / "cliente49") << "../../etc\n"; },
         "no contestó una versión válida", false},
    };
    // Each case gets its own publication and parameters, so no case sees another's changes.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        PublicacionPrueba p;
        ParametrosActualizacion parametros = p.parametros();
        c.prepara(p, parametros);
        const auto antes = p.instalado();
        Registro log;
        TActualizar actualizar(parametros, log.msg());
        // Cases with `hayVersionNueva` false already fail at the search, and `Actualiza` must
        // still refuse afterwards.
        EXPECT_EQ(actualizar.BuscaActualizacion(), c.hayVersionNueva) << log.todo();
        EXPECT_FALSE(actualizar.Actualiza());
        EXPECT_TRUE(log.contiene(c.motivo)) << log.todo();
        EXPECT_FALSE(actualizar.comandoReinicio());
        EXPECT_FALSE(fs::exists(actualizar.marca()));
        EXPECT_FALSE(fs::exists(actualizar.carpetaNueva()));
        // No case may create the target named by "../fuera".
        EXPECT_FALSE(fs::exists(p.raiz.ruta() / "fuera"));
        EXPECT_EQ(p.instalado(), antes);
        if (c.hayVersionNueva) {
            // When a version was found, its refusal must also be reported as not installed.
            EXPECT_TRUE(log.contiene("No se instaló la versión")) << log.todo();
        }
    }
}

// Default parameters name no server, so the search fails at once but still reports the current
// version.
TEST(Actualizacion, SinServidorConfiguradoNoSeBuscaNada) {
    Registro log;
    ParametrosActualizacion p;
    p.versionActual = "1.0.0.48";
    TActualizar actualizar(p, log.msg());
    EXPECT_FALSE(actualizar.BuscaActualizacion());
    EXPECT_TRUE(log.contiene("No está configurado el servidor de actualizaciones."));
    EXPECT_TRUE(log.contiene("La versión actual es 1.0.0.48"));
}

// With VexHelper removed the download still succeeds, but no restart command is offered.
TEST(Actualizacion, SinElProgramaDeReinicioSeAvisaYNoHayComando) {
    PublicacionPrueba p;
    fs::remove(p.programa / "VexHelper");
    Registro log;
    TActualizar actualizar(p.parametros(), log.msg());
    ASSERT_TRUE(actualizar.BuscaActualizacion());
    EXPECT_TRUE(actualizar.Actualiza());
    EXPECT_FALSE(actualizar.comandoReinicio());
    EXPECT_TRUE(log.contiene("No fue posible reiniciar el sistema, pruebe actualizandolo de nuevo."));
}

TEST(Actualizacion, SinLaMarcaDeDescargaCompletaElRelevoSoloArrancaLaVersionActual) {
    PublicacionPrueba p;
    Registro log;
    TActualizar actualizar(p.parametros(), log.msg());
    ASSERT_TRUE(actualizar.BuscaActualizacion());
    const auto antes = p.instalado();
    ASSERT_TRUE(actualizar.Actualiza());
    // Removing the marker before the restart makes the helper exit 2, leave the files as they were
    // and start the old build.
    fs::remove(actualizar.marca());

    EXPECT_EQ(reinicia(p, *actualizar.comandoReinicio()), 2);
    EXPECT_EQ(p.instalado(), antes);
    const std::string vieja = "vieja " + p.salida.string() + "\n";
    EXPECT_EQ(esperaSalida(p.salida, vieja), vieja);
}
