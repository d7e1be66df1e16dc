#pragma once
// An exclusive lock on a file, held for as long as the object lives: test
// processes take turns on what they share (templates, the fixed test user).
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

namespace vx::pruebas {

class Candado {
public:
    explicit Candado(const std::filesystem::path& archivo)
        : fd_(::open(archivo.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666)) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~Candado() {
        if (fd_ >= 0) ::close(fd_);
    }
    Candado(const Candado&) = delete;
    Candado& operator=(const Candado&) = delete;

private:
    int fd_;
};

// The folder of what the test processes of this user share.
std::filesystem::path carpetaCompartida();

}  // namespace vx::pruebas
