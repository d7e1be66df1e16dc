#pragma once
// The single-copy guard of a data folder: the marker file "VexlorCliente.ins"
// opened and locked exclusively for as long as the object lives. A second
// copy of the program on the same folder cannot take the lock.
#include <filesystem>

namespace vx {

class TInstanciaUnica {
public:
    static constexpr const char* kNombre = "VexlorCliente.ins";

    // Tries to take the lock of the marker file in `carpeta`.
    explicit TInstanciaUnica(const std::filesystem::path& carpeta);
    ~TInstanciaUnica();
    TInstanciaUnica(const TInstanciaUnica&) = delete;
    TInstanciaUnica& operator=(const TInstanciaUnica&) = delete;

    // False when another copy holds the folder (or the file cannot be opened).
    bool obtenida() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace vx
