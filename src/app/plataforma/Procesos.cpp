/*
 * Turns a command line into words and starts them as a child process through posix_spawnp, with no
 * shell in between. reiniciaCopia chains the two steps a restart needs. It drops the data folder's
 * lock first and only then launches the new copy, so the child can take the lock this process
 * held.
 */
#include "app/plataforma/Procesos.h"

#include "app/plataforma/InstanciaUnica.h"

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>

#include <cstring>

extern char** environ;

namespace vx {

// A quote toggles grouping and is itself dropped, so quoted parts join their neighbours: a"b c"d
// gives the single word ab cd. A lone "" gives an empty word, because the quote sets hayPalabra.
// An unclosed quote groups the rest of the line.
std::vector<std::string> divideComando(std::string_view linea) {
    std::vector<std::string> palabras;
    std::string actual;
    bool entreComillas = false, hayPalabra = false;
    for (const char c : linea) {
        if (c == '"') {
            entreComillas = !entreComillas;
            hayPalabra = true;
        } else if ((c == ' ' || c == '\t') && !entreComillas) {
            if (hayPalabra) palabras.push_back(std::move(actual));
            actual.clear();
            hayPalabra = false;
        } else {
            actual += c;
            hayPalabra = true;
        }
    }
    if (hayPalabra) palabras.push_back(std::move(actual));
    return palabras;
}

bool lanzaProceso(const std::vector<std::string>& argumentos, std::string& error) {
    if (argumentos.empty()) {
        error = "comando vacío";
        return false;
    }
    std::vector<char*> argv;
    for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawnattr_t atributos;
    posix_spawnattr_init(&atributos);
    // Its own process group, no signal of ours blocked and none ignored.
    sigset_t vacio, propias;
    sigemptyset(&vacio);
    sigemptyset(&propias);
    sigaddset(&propias, SIGTERM);
    sigaddset(&propias, SIGINT);
    // Process group 0 makes the child the leader of a new group named by its own pid, so signals
    // sent to this program's group do not reach it.
    posix_spawnattr_setpgroup(&atributos, 0);
    posix_spawnattr_setsigmask(&atributos, &vacio);
    posix_spawnattr_setsigdefault(&atributos, &propias);
    posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // posix_spawnp searches PATH for argv[0] and returns an error number instead of setting errno,
    // hence strerror(r). The child is never waited for.
    const int r = posix_spawnp(&pid, argv[0], nullptr, &atributos, argv.data(), environ);
    posix_spawnattr_destroy(&atributos);
    if (r != 0) error = std::strerror(r);
    return r == 0;
}

bool reiniciaCopia(std::unique_ptr<TInstanciaUnica>& unica, const std::vector<std::string>& argumentos,
                   std::string& error) {
    // The lock is released before the launch is tried, so it stays released even when the launch
    // fails.
    unica.reset();
    return lanzaProceso(argumentos, error);
}

}  // namespace vx
