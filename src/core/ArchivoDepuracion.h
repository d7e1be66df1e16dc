#pragma once
// The debug file in the data folder: each report is compressed, scrambled and
// appended as one line, so a report can be sent to support in one piece and
// read back with `leeReportes`. Only its owner may read it; it rotates by size
// like the log files.
#include <filesystem>
#include <string>
#include <vector>

#include "core/ArchivoPrivado.h"

namespace vx {

inline constexpr const char* kNombreArchivoDepuracion = "VexlorCliente.dbg";
inline constexpr const char* kPrimeraLineaDepuracion = "Vexlor - reportes de depuracion (comprimidos y codificados)";

// Appends one report (to the data folder's file; nowhere while no data folder
// is set); failures to write are ignored (a debug aid must never stop the
// program). Thread-safe.
void agregaReporteDepuracion(const std::string& reporte);
void agregaReporteDepuracion(const std::filesystem::path& archivo, const std::string& reporte);

// The size limit of the data folder's debug file (process-wide; by default
// that of LimiteArchivo).
void fijaLimiteDepuracion(const LimiteArchivo& limite);

// Reads the reports of a debug file back (for support tools and tests).
std::vector<std::string> leeReportesDepuracion(const std::filesystem::path& archivo);

}  // namespace vx
