/*
 * Filesystem helpers that flush files and folders to disk, so a rename, a copy or a new file is
 * still there after a crash.
 */
#include "actualizacion/Disco.h"

#include <fcntl.h>
#include <unistd.h>

namespace vx {

namespace fs = std::filesystem;

bool sincroniza(const fs::path& ruta) {
    // Opening read-only is enough for fsync, and it also works on directories, which is how a
    // folder's entries are flushed.
    const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void renombraDurable(const fs::path& origen, const fs::path& destino) {
    fs::rename(origen, destino);
    // A bare file name has an empty parent, so the current folder is synced instead.
    sincroniza(destino.parent_path().empty() ? fs::path(".") : destino.parent_path());
}

void conservaCopia(const fs::path& origen, const fs::path& destino) {
    fs::create_directories(destino.parent_path());
    std::error_code ec;
    // A hard link shares the data without copying; on failure, e.g. across filesystems, the file
    // is copied, replacing any existing one.
    fs::create_hard_link(origen, destino, ec);
    if (ec) fs::copy_file(origen, destino, fs::copy_options::overwrite_existing);
    sincroniza(destino);
}

void creaCarpetaVacia(const fs::path& carpeta) {
    fs::remove_all(carpeta);
    fs::create_directories(carpeta);
    // Only the owner can read, write or enter the staging folder.
    fs::permissions(carpeta, fs::perms::owner_all, fs::perm_options::replace);
}

}  // namespace vx
