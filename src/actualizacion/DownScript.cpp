/*
 * Parses the download list text into TDown lines, checks whether a parsed list may be installed,
 * and writes a list back as text. The constructor keeps the last "ver" value and one TDown for
 * each dwn, del or exe line. revisa is then called on that result with the expected version. texto
 * is the publisher's side: it writes only dwn and del lines, in the form leeLinea reads back.
 */
#include "actualizacion/DownScript.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>

#include "core/Texto.h"

namespace vx {
namespace {

std::string minusculas(std::string_view s) {
    std::string r(s);
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return r;
}

std::vector<std::string> campos(const std::string& argumento) {
    std::vector<std::string> r;
    std::stringstream ss(argumento);
    std::string campo;
    while (std::getline(ss, campo, ',')) r.push_back(recorta(campo));
    // getline yields no field after a trailing comma, so an empty one is added: "a,b," gives three
    // fields, the last one empty.
    if (!argumento.empty() && argumento.back() == ',') r.emplace_back();
    return r;
}

bool esSha256(const std::string& s) {
    return s.size() == 64 && std::all_of(s.begin(), s.end(), [](char c) {
               // Only lower-case hex digits pass, which is why leeLinea lower-cases the hash field
               // before storing it.
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// An octal mode of at most 0777; anything else reads as 0 (refused later).
unsigned leeModo(const std::string& s) {
    // At most four octal digits, so "0755" and "755" both read as 0755, while "9", "12345" or "0"
    // give 0.
    if (s.empty() || s.size() > 4 || s.find_first_not_of("01234567") != std::string::npos) return 0;
    const unsigned m = static_cast<unsigned>(std::stoul(s, nullptr, 8));
    return m <= 0777 ? m : 0;
}

TDown leeLinea(int cmd, const std::string& argumento) {
    TDown d;
    d.CMD = cmd;
    const auto c = campos(argumento);
    if (argumento.find(',') == std::string::npos) {
        // With no comma, the whole trimmed argument names both files and the hash stays empty, so
        // revisa refuses a dwn line written this way.
        d.Remoto = d.Local = recorta(argumento);
        return d;
    }
    d.Remoto = c[0];
    // "del" names the local file before its first comma.
    d.Local = cmd == kBorra ? c[0] : c.size() > 1 ? c[1] : std::string();
    if (c.size() > 2) d.sha256 = minusculas(c[2]);
    // With no fourth field the mode keeps the TDown default of 0644.
    if (c.size() > 3) d.modo = leeModo(c[3]);
    return d;
}

}  // namespace

bool nombreSeguro(std::string_view nombre) {
    if (nombre.empty() || nombre.front() == '/' || nombre.front() == '\\') return false;
    if (std::any_of(nombre.begin(), nombre.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F || c == '\\'; }))
        return false;
    const std::filesystem::path ruta(nombre);
    if (ruta.has_root_name() || ruta.has_root_directory()) return false;
    bool primero = true;
    for (const auto& parte : ruta) {
        // std::filesystem yields an empty last element for a trailing separator, so "a/" is
        // refused as well.
        if (parte == ".." || parte == "." || parte.empty()) return false;
        // Only the first element is compared: ".actualizacion/x" is refused, "a/.actualizacion" is
        // not.
        if (primero && parte == kCarpetaActualizacion) return false;
        primero = false;
    }
    return true;
}

tDownScript::tDownScript(std::string_view texto) {
    std::stringstream ss{std::string(texto)};
    std::string linea;
    while (std::getline(ss, linea)) {
        if (!linea.empty() && linea.back() == '\r') linea.pop_back();
        if (linea.size() < 3) continue;
        const std::string palabra = minusculas(linea.substr(0, 3));
        // The fourth character, normally a space, is skipped whatever it is; a line of exactly
        // four characters gets an empty argument.
        const std::string argumento = linea.size() > 4 ? linea.substr(4) : std::string();
        // A later ver line replaces an earlier one; exe keeps its argument untrimmed with mode 0,
        // and lines with any other word are dropped.
        if (palabra == "ver") version_ = recorta(argumento);
        else if (palabra == "dwn") lineas_.push_back(leeLinea(kDescarga, argumento));
        else if (palabra == "del") lineas_.push_back(leeLinea(kBorra, argumento));
        else if (palabra == "exe") lineas_.push_back(TDown{kEjecuta, argumento, {}, {}, 0});
    }
}

std::string tDownScript::revisa(std::string_view version) const {
    if (version_ != version)
        return "la lista de descarga es de la versión \"" + version_ + "\", no de la " + std::string(version);
    bool descarga = false;
    std::set<std::string> locales;
    for (const TDown& d : lineas_) {
        if (d.CMD == kEjecuta) continue;
        if (!nombreSeguro(d.Local) || (d.CMD == kDescarga && !nombreSeguro(d.Remoto)))
            return "la lista de descarga nombra un archivo fuera de la carpeta del programa: " + d.Local;
        // The previous copy of each file is kept once, so a file is touched once.
        if (!locales.insert(d.Local).second) return "la lista de descarga nombra dos veces " + d.Local;
        // del lines end their checks here, since they need only a safe local name; a list made
        // only of del lines is still refused below.
        if (d.CMD != kDescarga) continue;
        if (!esSha256(d.sha256)) return "la lista de descarga no da el SHA-256 de " + d.Remoto;
        if (d.modo == 0) return "la lista de descarga da un modo no válido para " + d.Remoto;
        descarga = true;
    }
    return descarga ? std::string() : "la lista de descarga no nombra ningún archivo";
}

std::string tDownScript::texto(std::string_view version, const std::vector<TDown>& lineas) {
    std::ostringstream r;
    r << "ver " << version << "\n";
    for (const TDown& d : lineas) {
        // The mode is written in octal without a leading zero, e.g. 0644 as "644", which leeModo
        // reads back as 0644; exe lines are not written at all.
        if (d.CMD == kDescarga) r << "dwn " << d.Remoto << "," << d.Local << "," << d.sha256 << "," << std::oct
                                  << d.modo << std::dec << "\n";
        else if (d.CMD == kBorra) r << "del " << d.Local << "\n";
    }
    return r.str();
}

}  // namespace vx
