#pragma once
// The daily log file: "logs/<prefijo>-YYYY_MM_DD.log" in the data folder. Each
// line is stamped "HH:MM:SS: " with the formatting markers removed; the file
// is opened and closed for every line so that another process can read it at
// any time, and the first line of a new day starts the new day's file. Only
// its owner may read it (mode 0600); a day's file that reaches the size limit
// is rotated ("<prefijo>-YYYY_MM_DD.1.log" ...).
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/ArchivoPrivado.h"
#include "core/FechaHora.h"

namespace vx {

using RelojLog = std::function<Instante()>;

class TArchivoLog {
public:
    // `carpeta` empty: the "logs" folder of the data folder, resolved when the
    // file name is made. `reloj` empty: the system clock.
    explicit TArchivoLog(std::filesystem::path carpeta = {}, RelojLog reloj = {}, LimiteArchivo limite = {});

    // Makes today's file name from the cleaned prefix, creates the folder when
    // missing, switches the file log on and returns the full name. Without a
    // folder (none given and no data folder set) the file log stays off and
    // the name is empty.
    std::string NombreLog(std::string_view prefijo);

    bool guardando() const { return fGuardarLog; }
    const std::string& archivo() const { return fArchLogName; }
    const std::string& prefijo() const { return fPrefijo; }
    std::chrono::year_month_day FechaLocal() const { return FFechaLocal; }

    // The line as it goes to the file: "HH:MM:SS: " and the text without its
    // removable markers; an empty text stays empty.
    std::string lineaArchivo(std::string_view texto) const;

    // Appends the line for `texto` (a new file on a new day). Returns the
    // error's message when the file could not be written; does nothing while
    // the file log is off.
    std::optional<std::string> escribe(std::string_view texto);

private:
    static std::string lineaArchivo(std::string_view texto, const FechaCivil& ahora);
    std::optional<std::filesystem::path> carpetaLogs() const;

    std::filesystem::path fCarpeta;
    RelojLog fReloj;
    LimiteArchivo fLimite;
    std::chrono::year_month_day FFechaLocal{};
    std::string fPrefijo;
    std::string fArchLogName;
    bool fGuardarLog = false;
};

// The prefix without the characters that a file name cannot carry.
std::string limpiaPrefijoLog(std::string_view prefijo);

}  // namespace vx
