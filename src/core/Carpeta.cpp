/*
 * Chooses and remembers the program's data folder and writes private files atomically. The chosen
 * folder lives in a mutex-guarded global, where an empty path means unset.
 */
#include "core/Carpeta.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <stdexcept>

namespace vx {
namespace {

std::mutex gCandado;
std::filesystem::path gCarpeta;

bool escribible(const std::filesystem::path& p) {
    return !p.empty() && ::access(p.c_str(), W_OK) == 0;
}

}  // namespace

std::filesystem::path rutaEjecutable() {
    std::error_code ec;
    // On failure the empty path makes the executable-folder choice fail escribible below.
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : p;
}

std::filesystem::path resuelveCarpetaDatos(const std::optional<std::filesystem::path>& explicita,
                                           const std::string& nombre) {
    std::filesystem::path carpeta;
    // An empty explicit path or an empty variable counts as absent and falls through to the next
    // choice. Example: with only HOME=/home/u set and the executable's folder not writable, the
    // result is /home/u/.local/share/vexlor-cliente.
    if (explicita && !explicita->empty()) {
        carpeta = *explicita;
    } else if (const char* home = std::getenv("VEXLOR_HOME"); home && *home) {
        carpeta = home;
    } else if (auto exe = rutaEjecutable().parent_path(); escribible(exe)) {
        carpeta = exe;
    } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        carpeta = std::filesystem::path(xdg) / nombre;
    } else if (const char* h = std::getenv("HOME"); h && *h) {
        carpeta = std::filesystem::path(h) / ".local" / "share" / nombre;
    } else {
        throw std::runtime_error("No se pudo determinar la carpeta de datos: indíquela con --dir o VEXLOR_HOME");
    }
    // create_directories throws std::filesystem::filesystem_error on failure. absolute resolves a
    // relative choice against the current directory once, so a later change of directory does not
    // move it.
    std::filesystem::create_directories(carpeta);
    return std::filesystem::absolute(carpeta);
}

void fijaCarpetaDatos(std::filesystem::path carpeta) {
    std::lock_guard l(gCandado);
    // Passing an empty path unsets the folder again.
    gCarpeta = std::move(carpeta);
}

std::filesystem::path carpetaDatos() {
    auto carpeta = carpetaDatosFijada();
    if (!carpeta) throw std::runtime_error("La carpeta de datos del programa no está fijada");
    return *carpeta;
}

std::optional<std::filesystem::path> carpetaDatosFijada() {
    std::lock_guard l(gCandado);
    if (gCarpeta.empty()) return std::nullopt;
    return gCarpeta;
}

void escribeArchivoPrivado(const std::filesystem::path& archivo, std::string_view contenido) {
    // The temporary sits beside the target, so the rename stays on one file system and replaces
    // the old file in one step.
    const std::filesystem::path temporal = archivo.string() + ".nuevo";
    const int fd = ::open(temporal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("no se pudo escribir " + temporal.string());
    ::fchmod(fd, 0600);
    // A single write counts a short write as failure. fsync puts the bytes on disk before the
    // rename makes them visible under the real name.
    const bool ok =
        ::write(fd, contenido.data(), contenido.size()) == static_cast<ssize_t>(contenido.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temporal.c_str(), archivo.c_str()) != 0) {
        ::unlink(temporal.c_str());
        throw std::runtime_error("no se pudo escribir " + archivo.string());
    }
}

}  // namespace vx
