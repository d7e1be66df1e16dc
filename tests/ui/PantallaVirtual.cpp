/*
 * PantallaVirtual starts an Xvfb server and a trayer tray host for tests that need a real tray.
 * Xvfb picks its own display and sends the number back through a pipe. The constructor then sets
 * DISPLAY for this process, and trayer inherits it. Each failure stops setup and leaves a reason
 * in falta_. The destructor ends trayer and then Xvfb, skipping any that never started.
 */
#include "PantallaVirtual.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

extern char** environ;

namespace vx::pruebas {
namespace {

// The search splits PATH at ':' and tests each directory for an executable file. It falls back to
// /usr/bin:/bin when PATH is unset.
bool enRuta(const std::string& programa) {
    const char* ruta = std::getenv("PATH");
    std::string resto = ruta ? ruta : "/usr/bin:/bin";
    // The condition <= checks the segment after the last ':'. There, find gives npos, min clamps
    // it to the size, and desde passes the size, which ends the loop.
    for (std::size_t desde = 0; desde <= resto.size();) {
        const std::size_t hasta = std::min(resto.find(':', desde), resto.size());
        if (::access((resto.substr(desde, hasta - desde) + "/" + programa).c_str(), X_OK) == 0) return true;
        desde = hasta + 1;
    }
    return false;
}

pid_t lanza(std::vector<std::string> argumentos, posix_spawn_file_actions_t* acciones = nullptr) {
    std::vector<char*> argv;
    // The argv pointers point into argumentos, which is taken by value and outlives the spawn
    // call.
    for (auto& a : argumentos) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    return posix_spawnp(&pid, argv[0], acciones, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

void termina(pid_t pid) {
    // A pid of 0 or -1 would make kill signal a whole process group or every process, so failed
    // launches are skipped.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

}  // namespace

PantallaVirtual::PantallaVirtual() {
    if (!enRuta("Xvfb") || !enRuta("trayer")) {
        falta_ = "Faltan Xvfb o trayer (los instala scripts/setup: paquetes xvfb y trayer)";
        return;
    }
    // Xvfb picks a free display and writes its number to the pipe.
    int tubo[2];
    if (::pipe(tubo) != 0) {
        falta_ = "no se pudo crear una tubería";
        return;
    }
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    // The child closes the read end, so the parent holds the only reader; Xvfb's stderr goes to
    // /dev/null.
    posix_spawn_file_actions_addclose(&acciones, tubo[0]);
    posix_spawn_file_actions_addopen(&acciones, 2, "/dev/null", O_WRONLY, 0);
    xvfb_ = lanza({"Xvfb", "-displayfd", std::to_string(tubo[1]), "-screen", "0", "1280x800x24", "-nolisten", "tcp"},
                  &acciones);
    posix_spawn_file_actions_destroy(&acciones);
    ::close(tubo[1]);
    std::string numero;
    pollfd espera{tubo[0], POLLIN, 0};
    char c = 0;
    while (xvfb_ > 0 && ::poll(&espera, 1, 10000) > 0 && ::read(tubo[0], &c, 1) == 1 && c != '\n') numero += c;
    ::close(tubo[0]);
    if (numero.empty()) {
        falta_ = "Xvfb no arrancó";
        return;
    }
    display_ = ":" + numero;
    ::setenv("DISPLAY", display_.c_str(), 1);
    posix_spawn_file_actions_t silencio;
    posix_spawn_file_actions_init(&silencio);
    posix_spawn_file_actions_addopen(&silencio, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&silencio, 2, "/dev/null", O_WRONLY, 0);
    trayer_ = lanza({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"},
                    &silencio);
    posix_spawn_file_actions_destroy(&silencio);
    // If trayer fails, Xvfb keeps running until the destructor ends it.
    if (trayer_ <= 0) falta_ = "trayer no arrancó";
}

PantallaVirtual::~PantallaVirtual() {
    // trayer is a client of Xvfb, so it is ended first.
    termina(trayer_);
    termina(xvfb_);
}

}  // namespace vx::pruebas
