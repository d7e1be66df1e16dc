/*
 * Checks the update server for a newer version and installs it in stages. `BuscaActualizacion`
 * reads and validates the announced version, compares it with the running one and fetches the
 * change log; it sets `v1_`, `carpetaVersion_` and `nueva_`, which `Actualiza` needs. `Actualiza`
 * rebuilds the staging folder, gets a download list that must pass the signature check and
 * `revisa`, and downloads each file it names, checking every SHA-256. It then saves the list,
 * writes the marker, flushes to disk and builds the helper's command line. On any failure the
 * staging folder is deleted and no marker is left.
 */
#include "actualizacion/Actualizar.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "actualizacion/Disco.h"
#include "actualizacion/DownScript.h"
#include "actualizacion/Firma.h"
#include "core/Texto.h"
#include "db/Util.h"

namespace vx {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kLargoMaximoVersion = 10;

// A version the server may announce: dotted digits, so it is safe inside an
// address.
bool versionValida(const std::string& v) {
    // Only digits and single dots, at most ten characters, not starting or ending in a dot:
    // "4.10.2" passes; "4..2", ".4" and "4.1a" fail.
    return !v.empty() && v.size() <= kLargoMaximoVersion && v.front() != '.' && v.back() != '.' &&
           v.find_first_not_of("0123456789.") == std::string::npos && v.find("..") == std::string::npos;
}

std::string textoHttp(const ResultadoHttp& r, const std::string& nombre) {
    // An HTTP error status names the missing file; any other failure prints only the transport's
    // message.
    return r.noEncontrado ? " No se encontró: " + nombre + " (" + r.error + ")" : " " + nombre + ": " + r.error;
}

}  // namespace

std::string lineaComando(const std::vector<std::string>& palabras) {
    std::string r;
    // {"a b", "c"} becomes "\"a b\" \"c\"", one space between quoted words.
    for (const auto& p : palabras) r += (r.empty() ? "\"" : " \"") + p + "\"";
    return r;
}

TActualizar::TActualizar(ParametrosActualizacion parametros, TProcMsg pMsg, Avance avance)
    : p_(std::move(parametros)), pMsg_(std::move(pMsg)), avance_(std::move(avance)), http_(p_.limites, p_.detener) {}

void TActualizar::msg(const std::string& texto) {
    if (pMsg_) pMsg_(texto);
}

fs::path TActualizar::carpetaNueva() const { return p_.carpetaPrograma / kCarpetaActualizacion / "nueva"; }
fs::path TActualizar::marca() const { return p_.carpetaPrograma / (p_.exeName + ".upd"); }

// The newest version the server announces; none when it cannot be read.
std::optional<std::string> TActualizar::leeVersion() {
    if (p_.url.empty()) {
        msg("  <> No está configurado el servidor de actualizaciones.");
        return std::nullopt;
    }
    std::string texto;
    const ResultadoHttp r = http_.obtieneTexto(p_.url + p_.fversion, texto);
    if (!r.ok()) {
        msg("  <> No fue posible consultar la versión publicada:" + textoHttp(r, p_.fversion));
        return std::nullopt;
    }
    texto = recorta(texto);
    if (!versionValida(texto)) {
        msg("  <> El servidor de actualizaciones no contestó una versión válida.");
        return std::nullopt;
    }
    return texto;
}

bool TActualizar::BuscaActualizacion() {
    nueva_ = false;
    cambios_.clear();
    const auto version = leeVersion();
    // A version that cannot be read leaves `nueva_` false. `ComparaVersion` must return positive
    // only for a strictly newer announcement, so an equal one is not installed.
    nueva_ = version && ComparaVersion(*version, p_.versionActual) > 0;
    msg(nueva_ ? "Hay una versión nueva de Vexlor: " + *version
               : "El sistema está actualizado.\r\n  La versión actual es " + p_.versionActual);
    if (!version) return false;
    // These are set even when the announced version is not newer; the build folder on the server
    // is prefix plus version, e.g. "cte_4.10.2".
    v1_ = *version;
    carpetaVersion_ = p_.prefijo + v1_;
    // A missing change log is not an error; `cambios_` is then just empty.
    if (!http_.obtieneTexto(p_.url + carpetaVersion_ + p_.flog, cambios_).ok()) cambios_.clear();
    return nueva_;
}

bool TActualizar::Actualiza() {
    comando_.reset();
    if (!nueva_) return false;
    actualizando_ = true;
    std::error_code ec;
    // The old marker goes first, so a marker only exists after this run completed a build.
    fs::remove(marca(), ec);
    msg("Descargando la nueva versión.");
    const bool lista = preparaCompilacion();
    if (lista) {
        msg("Reiniciando Vexlor...");
        // The marker is written only after every file matched and was flushed; the program folder
        // is then synced so the marker's entry survives a crash.
        std::ofstream(marca()).flush();
        sincroniza(p_.carpetaPrograma);
        // True can still leave `comando_` empty when the helper is missing or a word holds a
        // quote.
        ofreceReinicio();
    } else {
        fs::remove_all(carpetaNueva(), ec);
        msg("  <> No se instaló la versión " + v1_ + "; la versión actual sigue en uso.");
    }
    actualizando_ = false;
    return lista;
}

// Downloads the build into its folder; true when every file arrived and
// matches the signed list, which is then kept there for the helper.
bool TActualizar::preparaCompilacion() {
    try {
        creaCarpetaVacia(carpetaNueva());
    } catch (const fs::filesystem_error& e) {
        msg(std::string("  <> No fue posible preparar la carpeta de la actualización: ") + e.what());
        return false;
    }
    const auto texto = listaVerificada();
    if (!texto) return false;
    const tDownScript script(*texto);
    for (const TDown& d : script.lineas())
        if (d.CMD == kDescarga && !descargaArchivo(d)) return false;
    std::ofstream(carpetaNueva() / "lista", std::ios::binary) << *texto;
    // The list is saved only after every file passed, and both the file and the folder are flushed
    // before the caller writes the marker.
    return sincroniza(carpetaNueva() / "lista") && sincroniza(carpetaNueva());
}

// The download list, only when the publisher's signature and its contents
// check out.
std::optional<std::string> TActualizar::listaVerificada() {
    // "/script_cte" is shown as "script_cte" in messages.
    const std::string nombre = p_.scriptn.substr(p_.scriptn.find_first_not_of('/'));
    std::string texto, firmaTexto;
    const ResultadoHttp r = http_.obtieneTexto(p_.url + carpetaVersion_ + p_.scriptn, texto);
    if (!r.ok()) {
        msg("  <>" + textoHttp(r, nombre));
        return std::nullopt;
    }
    const ResultadoHttp rf = http_.obtieneTexto(p_.url + carpetaVersion_ + p_.scriptn + kExtensionFirma, firmaTexto);
    if (!rf.ok()) {
        msg("  <> La actualización no está firmada:" + textoHttp(rf, nombre + kExtensionFirma));
        return std::nullopt;
    }
    try {
        // The signature is checked over the exact bytes downloaded before anything in the list is
        // parsed or fetched.
        if (!verificaFirma(p_.clavePublica, texto, firmaTexto)) {
            msg("  <> La firma de la actualización no es válida; no se instala.");
            return std::nullopt;
        }
    } catch (const ErrorFirma& e) {
        msg(std::string("  <> No se puede verificar la actualización: ") + e.what());
        return std::nullopt;
    }
    // `revisa` gets the announced version, so the list must also agree with it before it is used.
    const std::string motivo = tDownScript(texto).revisa(v1_);
    if (!motivo.empty()) {
        msg("  <> No se instala la actualización: " + motivo);
        return std::nullopt;
    }
    return texto;
}

bool TActualizar::descargaArchivo(const TDown& d) {
    msg("  Descargando: " + d.Remoto);
    const fs::path destino = carpetaNueva() / d.Local;
    std::error_code ec;
    fs::create_directories(destino.parent_path(), ec);
    const ResultadoHttp r = http_.descarga(p_.url + carpetaVersion_ + "/" + d.Remoto, destino,
                                           [&](std::uint64_t recibidos, std::uint64_t total) {
                                               if (avance_) avance_(d.Remoto, recibidos, total);
                                           });
    if (!r.ok()) {
        msg("  <>" + textoHttp(r, d.Remoto));
        return false;
    }
    try {
        // The hash is computed over the file as written; a mismatch leaves the partial build,
        // which `Actualiza` then removes.
        if (sha256Archivo(destino) != d.sha256) {
            msg("  <> El archivo " + d.Remoto + " no coincide con la lista firmada; no se instala.");
            return false;
        }
    } catch (const ErrorFirma& e) {
        msg(std::string("  <> ") + e.what());
        return false;
    }
    ::chmod(destino.c_str(), d.modo & 0755);
    return sincroniza(destino);
}

void TActualizar::ofreceReinicio() {
    const fs::path relevo = p_.carpetaPrograma / p_.nombreRelevo;
    std::error_code ec;
    if (!fs::exists(relevo, ec)) {
        msg("No fue posible reiniciar el sistema, pruebe actualizandolo de nuevo.");
        return;
    }
    // For example {"/opt/vx/VexHelper", "VexlorCliente", "--espera", "1234", "--", ...args}; "--"
    // separates the helper's options from the program's own arguments.
    std::vector<std::string> palabras{relevo.string(), p_.exeName};
    if (p_.esperaProceso > 0) {
        palabras.push_back("--espera");
        palabras.push_back(std::to_string(p_.esperaProceso));
    }
    palabras.push_back("--");
    palabras.insert(palabras.end(), p_.argumentosPrograma.begin(), p_.argumentosPrograma.end());
    // A quote could not travel inside a quoted word.
    if (std::any_of(palabras.begin(), palabras.end(), [](const auto& w) { return w.find('"') != std::string::npos; })) {
        msg("No fue posible reiniciar el sistema: la ruta del programa contiene comillas.");
        return;
    }
    comando_ = lineaComando(palabras);
}

}  // namespace vx
