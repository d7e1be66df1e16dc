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
// folder is created when missing. Never the current directory: with none of
// them known it throws std::runtime_error.
std::filesystem::path resuelveCarpetaDatos(const std::optional<std::filesystem::path>& explicita,
                                           const std::string& nombre = "vexlor-cliente");

// The process-wide data folder. Until it is set nothing is written to a
// folder of its own choosing: `carpetaDatos` throws std::runtime_error, and
// the best-effort writers (debug file, log file, marker checks) ask
// `carpetaDatosFijada` and do without.
void fijaCarpetaDatos(std::filesystem::path carpeta);
std::filesystem::path carpetaDatos();
std::optional<std::filesystem::path> carpetaDatosFijada();

// Path of the running executable (empty when unknown).
std::filesystem::path rutaEjecutable();

// Writes a file that only its owner may read (mode 0600): beside the old one,
// then renamed over it, so a failure never leaves half a file. Throws
// std::runtime_error.
void escribeArchivoPrivado(const std::filesystem::path& archivo, std::string_view contenido);

}  // namespace vx
