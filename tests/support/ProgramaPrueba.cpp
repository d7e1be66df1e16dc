/*
 * Starts a program with posix_spawn, its standard output and error going to one file, and tracks
 * it by pid. espera polls waitpid without blocking, and keeps the status once it is reaped; the
 * destructor kills and reaps a child that was never reaped.
 */
#include "support/ProgramaPrueba.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "support/LeeArchivo.h"

extern char** environ;

namespace vx::pruebas {

ProgramaPrueba::ProgramaPrueba(const std::vector<std::string>& argumentos, std::filesystem::path salida)
    : salida_(std::move(salida)) {
    // A copy, since argv needs non-const character pointers.
    std::vector<std::string> args = argumentos;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    // The output file, truncated and private to the user, becomes descriptor 1, and descriptor 2
    // is then duplicated from it.
    posix_spawn_file_actions_addopen(&acciones, 1, salida_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&acciones, 1, 2);
    const int r = posix_spawn(&pid_, argv[0], &acciones, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acciones);
    // A failed spawn leaves pid_ at -1, so inicio() is false.
    if (r != 0) pid_ = -1;
}

ProgramaPrueba::~ProgramaPrueba() {
    if (pid_ > 0 && !estado_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

void ProgramaPrueba::senal(int s) const { ::kill(pid_, s); }

std::optional<int> ProgramaPrueba::espera(std::chrono::seconds limite) {
    using namespace std::chrono_literals;
    // Polls every 20ms until reaped or the limit passes; a stored status makes later calls return
    // at once.
    for (auto fin = std::chrono::steady_clock::now() + limite; !estado_ && std::chrono::steady_clock::now() < fin;) {
        int s = 0;
        if (::waitpid(pid_, &s, WNOHANG) == pid_) estado_ = s;
        else std::this_thread::sleep_for(20ms);
    }
    // A child ended by a signal yields no code, the same as one still running.
    if (!estado_ || !WIFEXITED(*estado_)) return std::nullopt;
    return WEXITSTATUS(*estado_);
}

std::string ProgramaPrueba::salida() const { return leeArchivo(salida_); }

}  // namespace vx::pruebas
