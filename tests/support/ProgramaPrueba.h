#pragma once
// A program of the project run as a process of its own for one test, its
// output (standard output and error) in a file; killed when the object goes.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vx::pruebas {

class ProgramaPrueba {
public:
    ProgramaPrueba(const std::vector<std::string>& argumentos, std::filesystem::path salida);
    ~ProgramaPrueba();
    ProgramaPrueba(const ProgramaPrueba&) = delete;
    ProgramaPrueba& operator=(const ProgramaPrueba&) = delete;

    bool inicio() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    void senal(int s) const;
    // The exit code, once the program ended within `limite`.
    std::optional<int> espera(std::chrono::seconds limite);
    std::string salida() const;

private:
    std::filesystem::path salida_;
    pid_t pid_ = -1;
    std::optional<int> estado_;
};

}  // namespace vx::pruebas
