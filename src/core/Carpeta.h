#pragma once
// The program's data folder: settings file, marker files, logs, debug file and
// single-copy marker live here.
#include <filesystem>
#include <optional>
#include <string>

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

}  // namespace vx
