/*
 * Each report is compressed, then encoded into printable characters, and appended as one line
 * through anadeArchivoPrivado under the size limit that fijaLimiteDepuracion sets. One mutex
 * guards both the limit and the appends within this process.
 */
#include "core/ArchivoDepuracion.h"

#include <fstream>
#include <mutex>

#include "core/ArchivoPrivado.h"
#include "core/Carpeta.h"
#include "core/Compresion.h"
#include "core/EncdDecd_Vexlor.h"

namespace vx {
namespace {
std::mutex gCandado;
LimiteArchivo gLimite;  // guarded by gCandado
}  // namespace

void fijaLimiteDepuracion(const LimiteArchivo& limite) {
    std::lock_guard l(gCandado);
    gLimite = limite;
}

void agregaReporteDepuracion(const std::string& reporte) {
    // Without a data folder there is nowhere the report belongs.
    if (const auto carpeta = carpetaDatosFijada()) agregaReporteDepuracion(*carpeta / kNombreArchivoDepuracion, reporte);
}

void agregaReporteDepuracion(const std::filesystem::path& archivo, const std::string& reporte) {
    try {
        // Encoding happens before the lock is taken. Its output is printable ASCII, so a report
        // cannot break the one-line-per-report layout.
        const std::string linea = codificaTexto(comprime(reporte)) + "\r\n";
        std::lock_guard l(gCandado);
        // The error message this returns is discarded.
        anadeArchivoPrivado(archivo, linea, gLimite, std::string(kPrimeraLineaDepuracion) + "\r\n");
    } catch (...) {
        // Reporting is best effort.
    }
}

std::vector<std::string> leeReportesDepuracion(const std::filesystem::path& archivo) {
    std::vector<std::string> reportes;
    std::ifstream f(archivo, std::ios::binary);
    std::string linea;
    bool primera = true;
    // The first line is the header and is skipped whatever it holds. A missing file gives an empty
    // list, while a damaged line throws from decoding.
    while (std::getline(f, linea)) {
        if (!linea.empty() && linea.back() == '\r') linea.pop_back();
        if (primera) {
            primera = false;
            continue;
        }
        if (!linea.empty()) reportes.push_back(descomprime(decodificaTexto(linea)));
    }
    return reportes;
}

}  // namespace vx
