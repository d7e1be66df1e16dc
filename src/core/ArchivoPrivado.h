#pragma once
// Appending to a file of the program that only its owner may read (the log
// and debug files carry database names, paths and data): created with mode
// 0600, and rotated by size so that it never grows without bound.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

struct LimiteArchivo {
    std::uintmax_t bytes = 10 * 1024 * 1024;  // a file this big is rotated before the next append
    int rotados = 5;                          // rotated files kept: "<nombre>.1<ext>" (newest) to ".<rotados><ext>"
};

// The name of the `n`-th rotated file of `archivo` ("dia.log" -> "dia.2.log").
std::filesystem::path nombreRotado(const std::filesystem::path& archivo, int n);

// Appends `texto` to `archivo`. When the file has reached `limite.bytes` it
// is rotated first (the oldest rotated file goes). A new file begins with
// `encabezado`. Returns the error's message when the file could not be
// written.
std::optional<std::string> anadeArchivoPrivado(const std::filesystem::path& archivo, std::string_view texto,
                                               const LimiteArchivo& limite, std::string_view encabezado = {});

}  // namespace vx
