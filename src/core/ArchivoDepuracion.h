#pragma once
// The debug file in the data folder: each report is compressed, scrambled and
// appended as one line, so a report can be sent to support in one piece and
// read back with `leeReportes`.
#include <filesystem>
#include <string>
#include <vector>

namespace vx {

inline constexpr const char* kNombreArchivoDepuracion = "VexlorCliente.dbg";
inline constexpr const char* kPrimeraLineaDepuracion = "Vexlor - reportes de depuracion (comprimidos y codificados)";

// Appends one report; failures to write are ignored (a debug aid must never
// stop the program). Thread-safe.
void agregaReporteDepuracion(const std::string& reporte);
void agregaReporteDepuracion(const std::filesystem::path& archivo, const std::string& reporte);

// Reads the reports of a debug file back (for support tools and tests).
std::vector<std::string> leeReportesDepuracion(const std::filesystem::path& archivo);

}  // namespace vx
