#include "app/plataforma/InstanciaUnica.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vx {

TInstanciaUnica::TInstanciaUnica(const std::filesystem::path& carpeta) {
    // flock locks belong to the open file, so even a second guard inside the
    // same process is refused; the descriptor closes on exec, which lets a
    // restarted program take the folder again.
    const int fd = ::open((carpeta / kNombre).c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

TInstanciaUnica::~TInstanciaUnica() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace vx
