#pragma once
// The program's data folder: settings file, marker files, logs, debug file and
// single-copy marker live here.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

// Resolves the data folder: the explicit folder (from --dir), else the
// environment variable VEXLOR_HOME, else the executable's folder when it is
// writable, else $XDG_DATA_HOME/<nombre> (or ~/.local/share/<nombre>). The
// folder is created when missing.
std::filesystem::path resuelveCarpetaDatos(const std::optional<std::filesystem::path>& explicita,
                                           const std::string& nombre = "vexlor-cliente");

// The process-wide data folder (the current directory until it is set).
void fijaCarpetaDatos(std::filesystem::path carpeta);
std::filesystem::path carpetaDatos();

// Path of the running executable (empty when unknown).
std::filesystem::path rutaEjecutable();

// Writes a file that only its owner may read (mode 0600): beside the old one,
// then renamed over it, so a failure never leaves half a file. Throws
// std::runtime_error.
void escribeArchivoPrivado(const std::filesystem::path& archivo, std::string_view contenido);

}  // namespace vx
