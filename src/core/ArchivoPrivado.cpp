/*
 * Appends text to files only their owner may read, rotating a full file into numbered copies
 * before the append. Rotation works by path through std::filesystem. The append goes through a raw
 * descriptor opened with O_APPEND and mode 0600.
 */
#include "core/ArchivoPrivado.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vx {
namespace {

std::string mensajeErrno(int codigo, const std::filesystem::path& archivo) {
    return std::string(std::strerror(codigo)) + " (" + archivo.string() + ")";
}

// Moves "x.log" to "x.1.log", "x.1.log" to "x.2.log" ... dropping the last.
void rota(const std::filesystem::path& archivo, int rotados) {
    std::error_code ec;
    // When no rotated copies are kept, a full file is simply deleted.
    if (rotados <= 0) {
        std::filesystem::remove(archivo, ec);
        return;
    }
    std::filesystem::remove(nombreRotado(archivo, rotados), ec);
    // Renaming from the highest number down keeps each rename from overwriting a copy not yet
    // moved. For rotados 2: x.2.log is removed, x.1.log becomes x.2.log, and x.log becomes
    // x.1.log. Errors are ignored, so missing copies are skipped.
    for (int n = rotados - 1; n >= 1; --n) std::filesystem::rename(nombreRotado(archivo, n), nombreRotado(archivo, n + 1), ec);
    std::filesystem::rename(archivo, nombreRotado(archivo, 1), ec);
}

bool escribeTodo(int fd, std::string_view texto) {
    // write may take only part of the text. The loop resumes after what was written, retries on
    // EINTR and treats a zero-byte write as failure.
    while (!texto.empty()) {
        const ssize_t n = ::write(fd, texto.data(), texto.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        texto.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::filesystem::path nombreRotado(const std::filesystem::path& archivo, int n) {
    // stem drops only the last extension: "a.tar.gz" gives "a.tar.2.gz", and a name without an
    // extension just gets ".2".
    auto nombre = archivo.stem();
    nombre += "." + std::to_string(n);
    nombre += archivo.extension();
    return archivo.parent_path() / nombre;
}

std::optional<std::string> anadeArchivoPrivado(const std::filesystem::path& archivo, std::string_view texto,
                                               const LimiteArchivo& limite, std::string_view encabezado) {
    std::error_code ec;
    const auto tamano = std::filesystem::file_size(archivo, ec);
    // A missing file makes file_size fail and is not rotated. Because the size is checked before
    // appending, a file can pass the limit by one text.
    if (!ec && tamano >= limite.bytes) rota(archivo, limite.rotados);
    const int fd = ::open(archivo.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return mensajeErrno(errno, archivo);
    struct stat st {};
    // A file an older version left readable by others is closed to them.
    if (::fstat(fd, &st) == 0 && (st.st_mode & 0077) != 0) ::fchmod(fd, 0600);
    const bool nuevo = st.st_size == 0;
    const bool escrito = (!nuevo || escribeTodo(fd, encabezado)) && escribeTodo(fd, texto);
    // errno is saved before close can overwrite it, so a failed write reports its own cause. When
    // only close fails, close's errno is reported.
    const int codigo = errno;
    if (::close(fd) != 0 || !escrito) return mensajeErrno(escrito ? errno : codigo, archivo);
    return std::nullopt;
}

}  // namespace vx
