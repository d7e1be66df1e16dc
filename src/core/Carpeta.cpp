#include "core/Carpeta.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>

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
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : p;
}

std::filesystem::path resuelveCarpetaDatos(const std::optional<std::filesystem::path>& explicita,
                                           const std::string& nombre) {
    std::filesystem::path carpeta;
    if (explicita && !explicita->empty()) {
        carpeta = *explicita;
    } else if (const char* home = std::getenv("VEXLOR_HOME"); home && *home) {
        carpeta = home;
    } else if (auto exe = rutaEjecutable().parent_path(); escribible(exe)) {
        carpeta = exe;
    } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        carpeta = std::filesystem::path(xdg) / nombre;
    } else {
        const char* h = std::getenv("HOME");
        carpeta = std::filesystem::path(h ? h : ".") / ".local" / "share" / nombre;
    }
    std::filesystem::create_directories(carpeta);
    return std::filesystem::absolute(carpeta);
}

void fijaCarpetaDatos(std::filesystem::path carpeta) {
    std::lock_guard l(gCandado);
    gCarpeta = std::move(carpeta);
}

std::filesystem::path carpetaDatos() {
    std::lock_guard l(gCandado);
    return gCarpeta.empty() ? std::filesystem::current_path() : gCarpeta;
}

}  // namespace vx
