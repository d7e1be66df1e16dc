// The platform pieces of the program: the single-copy guard and starting
// another program.
#include <gtest/gtest.h>

#include <thread>

#include "app/plataforma/InstanciaUnica.h"
#include "app/plataforma/Procesos.h"
#include "support/LeeArchivo.h"
#include "support/ServidorPruebas.h"

using namespace vx;
using namespace std::chrono_literals;

TEST(InstanciaUnica, UnaCopiaPorCarpeta) {
    pruebas::CarpetaTemporal carpeta;
    {
        // The first guard holds the folder's lock, so a second guard in the same folder fails
        // while the first lives.
        TInstanciaUnica primera(carpeta.ruta());
        ASSERT_TRUE(primera.obtenida());
        EXPECT_FALSE(TInstanciaUnica(carpeta.ruta()).obtenida());
    }
    // Once the first guard is destroyed, the lock is free again.
    EXPECT_TRUE(TInstanciaUnica(carpeta.ruta()).obtenida());
    // A folder that does not exist cannot be guarded.
    EXPECT_FALSE(TInstanciaUnica(carpeta.ruta() / "no-existe").obtenida());
}

TEST(Procesos, LineaDeComandoEnPalabras) {
    struct Caso {
        const char* linea;
        std::vector<std::string> palabras;
    };
    // Words split on spaces, and double quotes keep spaces and allow an empty word. Shell
    // characters such as ; and $ stay literal text inside words.
    const Caso casos[] = {
        {"", {}},
        {"  VexHelper  --ya ", {"VexHelper", "--ya"}},
        {"\"/opt/vexlor cliente/VexHelper\" -a \"dos palabras\"", {"/opt/vexlor cliente/VexHelper", "-a", "dos palabras"}},
        {"a \"\" b", {"a", "", "b"}},
        {"uno;rm -rf $HOME", {"uno;rm", "-rf", "$HOME"}},
    };
    for (const Caso& c : casos) EXPECT_EQ(divideComando(c.linea), c.palabras) << c.linea;
}

TEST(Procesos, LanzaSinEsperarYSinShell) {
    pruebas::CarpetaTemporal carpeta;
    const auto marca = carpeta.ruta() / "hecho";
    std::string error;
    // sh writes its $0, here the word "argumento", into the file named by $1. lanzaProceso does
    // not wait, so the loop polls up to 3000 times at 10 ms, 30 s in all.
    ASSERT_TRUE(lanzaProceso({"/bin/sh", "-c", "echo $0 > \"$1\"", "argumento", marca.string()}, error)) << error;
    for (int i = 0; i < 3000 && pruebas::leeArchivo(marca).empty(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(pruebas::leeArchivo(marca), "argumento\n");

    // Both a missing program and an empty list fail, and the missing program leaves a message in
    // error.
    EXPECT_FALSE(lanzaProceso({"/no/existe/VexHelper"}, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(lanzaProceso({}, error));
}

// The new copy of a restart finds the folder free: the old copy's lock goes
// before the new one starts (flock -n fails on a held lock).
TEST(Procesos, ElReinicioLiberaLaCarpetaAntesDeLanzarLaCopia) {
    pruebas::CarpetaTemporal carpeta;
    const auto marca = carpeta.ruta() / "obtenida";
    // The guard is held in a unique_ptr so that reiniciaCopia can take it and release it.
    auto unica = std::make_unique<TInstanciaUnica>(carpeta.ruta());
    ASSERT_TRUE(unica->obtenida());
    std::string error;
    // flock -n on the guard's lock file runs touch only if the lock is free, so the marker appears
    // only when the old lock was released before the launch.
    ASSERT_TRUE(reiniciaCopia(unica, {"flock", "-n", (carpeta.ruta() / TInstanciaUnica::kNombre).string(), "touch",
                                      marca.string()},
                              error))
        << error;
    // reiniciaCopia leaves the pointer empty, which means the old guard is gone.
    EXPECT_FALSE(unica);
    for (int i = 0; i < 3000 && !std::filesystem::exists(marca); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(std::filesystem::exists(marca));
}
