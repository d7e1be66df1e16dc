/*
 * Runs the restart helper's steps in order: wait for the preparing process, install the build
 * prepared in .actualizacion/nueva, start the program, and roll back when the new build fails
 * early. instala records each touched path in cambios_ before changing it. restaura walks that
 * record backwards, so a failure during the swap, or a failed start, puts back what was changed.
 */
#include "actualizacion/Relevo.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "actualizacion/Disco.h"
#include "actualizacion/DownScript.h"

extern char** environ;

namespace vx {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto kSondeo = 50ms;

// Signal 0 only tests the pid; EPERM means the process exists but belongs to another user, so it
// still counts as alive.
bool procesoVivo(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

}  // namespace

TRelevo::TRelevo(OpcionesRelevo opciones, Bitacora& log) : o_(std::move(opciones)), log_(log) {}

fs::path TRelevo::carpeta(const char* nombre) const { return o_.carpetaPrograma / kCarpetaActualizacion / nombre; }

TRelevo::Resultado TRelevo::ejecuta() {
    // When the wait times out, the program is not started again.
    if (!esperaFin()) return kSinCambio;
    const fs::path marca = o_.carpetaPrograma / (o_.exeName + ".upd");
    std::error_code ec;
    if (!fs::exists(marca, ec)) {
        log_.Log("No hay una actualización completa; se inicia la versión actual.");
        arranca(false);
        return kSinCambio;
    }
    // The marker is removed before installing, so a failed install is not tried again on the next
    // run.
    fs::remove(marca, ec);
    if (!instala()) {
        arranca(false);
        return kRestaurada;
    }
    if (arranca(true)) {
        log_.Log("Se inició la nueva versión; la anterior se conserva en " + carpeta("anterior").string());
        return kNuevaEnMarcha;
    }
    log_.Log("<> La nueva versión no arrancó; se restaura la anterior.");
    restaura();
    arranca(false);
    return kRestaurada;
}

bool TRelevo::esperaFin() {
    if (o_.esperaProceso <= 0) return true;
    const auto limite = std::chrono::steady_clock::now() + o_.esperaMaxima;
    while (procesoVivo(o_.esperaProceso)) {
        if (std::chrono::steady_clock::now() >= limite) {
            log_.Log("<> El programa no terminó a tiempo; no se instala la actualización.");
            return false;
        }
        std::this_thread::sleep_for(kSondeo);
    }
    return true;
}

// Moves every file of the prepared build into place, keeping what it
// replaces; on the first failure undoes what it did.
bool TRelevo::instala() {
    const fs::path nueva = carpeta("nueva");
    std::ifstream f(nueva / "lista", std::ios::binary);
    const tDownScript script(std::string(std::istreambuf_iterator<char>(f), {}));
    // The list is checked against its own version, so this call tests names, duplicates, hashes
    // and modes, not which build it is.
    const std::string motivo = script.revisa(script.version());
    if (!f || !motivo.empty()) {
        log_.Log("<> La actualización preparada no es válida: " + (motivo.empty() ? "falta la lista" : motivo));
        return false;
    }
    const fs::path anterior = carpeta("anterior");
    try {
        creaCarpetaVacia(anterior);
        for (const TDown& d : script.lineas()) {
            if (d.CMD == kEjecuta) continue;
            const fs::path destino = o_.carpetaPrograma / d.Local;
            // symlink_status makes a dangling link count as existing, so it too is kept and later
            // restored.
            const bool existia = fs::exists(fs::symlink_status(destino));
            if (existia) conservaCopia(destino, anterior / d.Local);
            // The change is recorded before it is made, so restaura also covers a step that fails
            // halfway.
            cambios_.push_back({destino, existia});
            if (d.CMD == kBorra) {
                fs::remove(destino);
                continue;
            }
            fs::create_directories(destino.parent_path());
            renombraDurable(nueva / d.Local, destino);
        }
    } catch (const fs::filesystem_error& e) {
        log_.Log(std::string("<> No fue posible instalar la actualización: ") + e.what());
        restaura();
        return false;
    }
    std::error_code ec;
    // Leftover files in nueva do not turn a finished install into a failure.
    fs::remove_all(nueva, ec);
    log_.Log("Se instaló la versión " + script.version() + ".");
    return true;
}

// Puts back every file the swap touched, newest change first.
void TRelevo::restaura() {
    const fs::path anterior = carpeta("anterior");
    for (auto it = cambios_.rbegin(); it != cambios_.rend(); ++it) {
        try {
            // Each kept copy is found through its destination's path relative to the program
            // folder, and a file that did not exist before is removed; one failure is logged and
            // the remaining entries still run.
            if (it->existia) renombraDurable(anterior / fs::relative(it->destino, o_.carpetaPrograma), it->destino);
            else fs::remove(it->destino);
        } catch (const fs::filesystem_error& e) {
            log_.Log(std::string("<> No fue posible restaurar: ") + e.what());
        }
    }
    cambios_.clear();
}

// Starts the program; with `vigila`, false when it ends with an error within
// the watch time.
bool TRelevo::arranca(bool vigila) {
    const fs::path programa = o_.carpetaPrograma / o_.exeName;
    std::vector<std::string> palabras{programa.string()};
    palabras.insert(palabras.end(), o_.argumentos.begin(), o_.argumentos.end());
    std::vector<char*> argv;
    for (auto& p : palabras) argv.push_back(p.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns its error code instead of setting errno, hence strerror(r).
    const int r = ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (r != 0) {
        log_.Log("<> No fue posible iniciar " + programa.string() + ": " + std::strerror(r));
        return false;
    }
    // Without watching, the call returns as soon as the process has started.
    if (!vigila) return true;
    const auto limite = std::chrono::steady_clock::now() + o_.vigilancia;
    while (std::chrono::steady_clock::now() < limite) {
        int estado = 0;
        if (::waitpid(pid, &estado, WNOHANG) == pid) {
            // Polled every 50 ms: exit code 0 within the watch time counts as success, while a
            // non-zero code or a signal counts as failure. For example, code 3 after two seconds
            // returns false, and ejecuta then restores the previous build.
            if (WIFEXITED(estado) && WEXITSTATUS(estado) == 0) return true;
            log_.Log("<> La nueva versión terminó con error al arrancar (" +
                     (WIFEXITED(estado) ? "código " + std::to_string(WEXITSTATUS(estado))
                                        : "señal " + std::to_string(WTERMSIG(estado))) + ").");
            return false;
        }
        std::this_thread::sleep_for(kSondeo);
    }
    // A program still running when the watch time ends counts as a successful start.
    return true;
}

}  // namespace vx
