#pragma once
// The whole content of a file (empty when it cannot be read).
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vx::pruebas {

inline std::string leeArchivo(const std::filesystem::path& archivo) {
    std::ifstream f(archivo, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace vx::pruebas
