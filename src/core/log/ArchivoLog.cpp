#include "core/log/ArchivoLog.h"

#include "core/ArchivoPrivado.h"
#include "core/Carpeta.h"
#include "core/Texto.h"
#include "core/log/EstilosLog.h"

namespace vx {
namespace {

// Besides the characters a file name cannot hold, path separators go too, so a
// prefix can never place the file outside the logs folder.
constexpr std::string_view kCaracteresInvalidos = "?,<>\":*/\\";

std::chrono::year_month_day diaDe(const FechaCivil& f) {
    return std::chrono::year{f.anio} / std::chrono::month{static_cast<unsigned>(f.mes)} /
           std::chrono::day{static_cast<unsigned>(f.dia)};
}

std::string dosDigitos(unsigned n) {
    return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

}  // namespace

std::string limpiaPrefijoLog(std::string_view prefijo) {
    std::string limpio;
    for (char c : prefijo)
        if (kCaracteresInvalidos.find(c) == std::string_view::npos) limpio += c;
    return limpio;
}

TArchivoLog::TArchivoLog(std::filesystem::path carpeta, RelojLog reloj, LimiteArchivo limite)
    : fCarpeta(std::move(carpeta)),
      fReloj(reloj ? std::move(reloj) : RelojLog([] { return Reloj::now(); })),
      fLimite(limite) {}

std::optional<std::filesystem::path> TArchivoLog::carpetaLogs() const {
    if (!fCarpeta.empty()) return fCarpeta;
    if (const auto datos = carpetaDatosFijada()) return *datos / "logs";
    return std::nullopt;
}

std::string TArchivoLog::NombreLog(std::string_view prefijo) {
    fPrefijo = limpiaPrefijoLog(prefijo);
    const auto donde = carpetaLogs();
    if (!donde) return {};  // no data folder: the log stays on screen
    const std::filesystem::path& carpeta = *donde;
    std::error_code ec;  // a folder that cannot be made shows up as an I/O error on the first line
    std::filesystem::create_directories(carpeta, ec);
    FFechaLocal = diaDe(aCivil(fReloj()));
    const std::string nombre = fPrefijo + (fPrefijo.empty() ? "" : "-") +
                               std::to_string(static_cast<int>(FFechaLocal.year())) + "_" +
                               dosDigitos(static_cast<unsigned>(FFechaLocal.month())) + "_" +
                               dosDigitos(static_cast<unsigned>(FFechaLocal.day())) + ".log";
    fArchLogName = (carpeta / nombre).string();
    fGuardarLog = true;
    return fArchLogName;
}

std::string TArchivoLog::lineaArchivo(std::string_view texto) const {
    return lineaArchivo(texto, aCivil(fReloj()));
}

std::string TArchivoLog::lineaArchivo(std::string_view texto, const FechaCivil& ahora) {
    if (texto.empty()) return {};
    // The lines of a several-line text follow the stamped first one.
    std::string linea = textoHora(ahora) + ": ";
    const auto partes = divideLineas(quitaMarcadores(texto));
    for (std::size_t i = 0; i < partes.size(); ++i) linea += (i ? "\n" : "") + partes[i];
    return linea;
}

std::optional<std::string> TArchivoLog::escribe(std::string_view texto) {
    if (!fGuardarLog) return std::nullopt;
    const FechaCivil ahora = aCivil(fReloj());
    if (diaDe(ahora) != FFechaLocal) NombreLog(fPrefijo);
    return anadeArchivoPrivado(fArchLogName, lineaArchivo(texto, ahora) + "\n", fLimite);
}

}  // namespace vx
