#include "core/ArchivoDepuracion.h"

#include <fstream>
#include <mutex>

#include "core/Carpeta.h"
#include "core/Compresion.h"
#include "core/EncdDecd_Vexlor.h"

namespace vx {
namespace {
std::mutex gCandado;
}

void agregaReporteDepuracion(const std::string& reporte) {
    agregaReporteDepuracion(carpetaDatos() / kNombreArchivoDepuracion, reporte);
}

void agregaReporteDepuracion(const std::filesystem::path& archivo, const std::string& reporte) {
    try {
        const std::string linea = codificaTexto(comprime(reporte));
        std::lock_guard l(gCandado);
        std::error_code ec;
        const bool nuevo = !std::filesystem::exists(archivo, ec);
        std::ofstream f(archivo, std::ios::app | std::ios::binary);
        if (!f) return;
        if (nuevo) f << kPrimeraLineaDepuracion << "\r\n";
        f << linea << "\r\n";
    } catch (...) {
        // Reporting is best effort.
    }
}

std::vector<std::string> leeReportesDepuracion(const std::filesystem::path& archivo) {
    std::vector<std::string> reportes;
    std::ifstream f(archivo, std::ios::binary);
    std::string linea;
    bool primera = true;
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
