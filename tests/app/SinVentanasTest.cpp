// The headless program as a process: one copy per data folder, and a clean
// stop on SIGTERM even while the worker is blocked reading from a peer that
// never answers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "app/plataforma/InstanciaUnica.h"
#include "core/FechaHora.h"
#include "link/Protocolo.h"
#include "link/Socket.h"
#include "link/Transport.h"
#include "support/LeeArchivo.h"
#include "support/SucursalPrueba.h"

using namespace vx;
using namespace std::chrono_literals;

extern char** environ;

namespace {

// `VexlorCliente --headless --dir <carpeta>`, its output in a file of the folder.
class Programa {
public:
    explicit Programa(const std::filesystem::path& carpeta) : salida_(carpeta / "salida.txt") {
        const std::string dir = carpeta.string();
        std::vector<std::string> args{VEXLOR_CLIENTE_EXE, "--headless", "--dir", dir};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t acciones;
        posix_spawn_file_actions_init(&acciones);
        posix_spawn_file_actions_addopen(&acciones, 1, salida_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&acciones, 1, 2);
        const int r = posix_spawn(&pid_, argv[0], &acciones, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&acciones);
        if (r != 0) pid_ = -1;
    }
    ~Programa() {
        if (pid_ > 0 && !estado_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    void senal(int s) const { ::kill(pid_, s); }
    // The exit code, once the program ended within `limite`.
    std::optional<int> espera(std::chrono::seconds limite) {
        for (auto fin = std::chrono::steady_clock::now() + limite; !estado_ && std::chrono::steady_clock::now() < fin;) {
            int s = 0;
            if (::waitpid(pid_, &s, WNOHANG) == pid_) estado_ = s;
            else std::this_thread::sleep_for(20ms);
        }
        if (!estado_ || !WIFEXITED(*estado_)) return std::nullopt;
        return WEXITSTATUS(*estado_);
    }
    std::string salida() const { return pruebas::leeArchivo(salida_); }
    bool inicio() const { return pid_ > 0; }

private:
    std::filesystem::path salida_;
    pid_t pid_ = -1;
    std::optional<int> estado_;
};

}  // namespace

TEST(SinVentanas, UnaSegundaCopiaEnLaMismaCarpetaTerminaEnSeguida) {
    pruebas::CarpetaTemporal carpeta;
    TInstanciaUnica primera(carpeta.ruta());
    ASSERT_TRUE(primera.obtenida());
    Programa segunda(carpeta.ruta());
    ASSERT_TRUE(segunda.inicio());
    EXPECT_EQ(segunda.espera(30s), 3);
    EXPECT_NE(segunda.salida().find("otra copia ya usa la carpeta"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(carpeta.ruta() / "logs"));  // nothing written to the other copy's log
}

TEST(SinVentanas, SigtermDetieneAlWorkerBloqueadoEnUnaLectura) {
    pruebas::SucursalPrueba sucursal;
    ServidorTcp callado;  // accepts and never answers
    callado.escucha("127.0.0.1", "0");
    sucursal.ajuste("servidor", "127.0.0.1");
    sucursal.ajuste("puerto", std::to_string(callado.puerto()));

    Programa programa(sucursal.datos());
    ASSERT_TRUE(programa.inicio());
    auto conexion = callado.acepta(60s);
    ASSERT_TRUE(conexion) << programa.salida();
    TTransport t(*conexion);
    t.tiempos.recepcion = 60s;
    ASSERT_EQ(t.leeString(), protocolo::kPalabraSaludo);  // the worker now waits for the answer

    programa.senal(SIGTERM);
    EXPECT_EQ(programa.espera(30s), 0) << programa.salida();
    const std::string salida = programa.salida();
    EXPECT_NE(salida.find("Sucursal: Matriz"), std::string::npos) << salida;
    EXPECT_NE(salida.find("Se pidió detener Vexlor Cliente (SIGTERM)."), std::string::npos) << salida;
    EXPECT_NE(salida.find("Desconectado"), std::string::npos) << salida;
    EXPECT_NE(salida.find("Vexlor Cliente se detuvo."), std::string::npos) << salida;
    // The same lines in the day's log file.
    std::string archivo;
    for (const auto& e : std::filesystem::directory_iterator(sucursal.datos() / "logs")) archivo += pruebas::leeArchivo(e.path());
    EXPECT_NE(archivo.find("Vexlor Cliente se detuvo."), std::string::npos);
}
