#pragma once
// TActualizar: the logic of the update window without the window. It asks the
// update server for the newest version, compares it with the running one,
// reads the change log, and downloads a newer build beside the program: the
// signed download list first (nothing is fetched unless the publisher's key
// verifies it), then every file it names, each checked against its SHA-256.
// Only a build that arrived whole is left for the restart helper, which swaps
// it in; anything else is removed and the running build stays as it was.
// Used by the worker (an update the server orders) and the desktop window.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "actualizacion/ClienteHttp.h"

namespace vx {

struct TDown;

struct ParametrosActualizacion {
    std::string exeName = "VexlorCliente";
    std::string url;  // the update area, ending in "/"
    std::string fversion = "cliente49";
    std::string prefijo = "cte_";
    std::string scriptn = "/script_cte";
    std::string flog = "/cte_log25";
    // Base64 of the publisher's Ed25519 public key.
    std::string clavePublica;
    // The running build's folder and version.
    std::filesystem::path carpetaPrograma;
    std::string versionActual;
    // The restart helper in the program's folder, and what it is told: the
    // process to wait for (0: none) and the program's own arguments.
    std::string nombreRelevo = "VexHelper";
    long esperaProceso = 0;
    std::vector<std::string> argumentosPrograma;
    LimitesHttp limites;
    // An outside flag that stops the download (the worker's end); none: only `cancela`.
    const std::atomic<bool>* detener = nullptr;
};

// The signature of a download list lives beside it with this ending.
inline constexpr const char* kExtensionFirma = ".firma";

class TActualizar {
public:
    using TProcMsg = std::function<void(const std::string&)>;
    // The file under way, the bytes received and the announced size.
    using Avance = std::function<void(const std::string& nombre, std::uint64_t recibidos, std::uint64_t total)>;

    TActualizar(ParametrosActualizacion parametros, TProcMsg pMsg, Avance avance = {});

    // Looks for a newer version; true when there is one (`V1` and `cambios`
    // then hold it and its change log).
    bool BuscaActualizacion();
    // Downloads and checks the newer build. True when it is ready for the
    // helper; `comandoReinicio` then says how to start the helper (none when
    // the helper is missing, which is reported).
    bool Actualiza();
    // From any thread: stops the download under way; nothing is installed.
    void cancela() { http_.cancela(); }

    bool Nueva() const { return nueva_; }
    const std::string& V1() const { return v1_; }
    const std::string& V2() const { return p_.versionActual; }
    const std::string& cambios() const { return cambios_; }
    bool Actualizando() const { return actualizando_; }
    const std::optional<std::string>& comandoReinicio() const { return comando_; }

    // The folder where a build is prepared, and the marker of a complete one.
    std::filesystem::path carpetaNueva() const;
    std::filesystem::path marca() const;

private:
    std::optional<std::string> leeVersion();
    bool preparaCompilacion();
    std::optional<std::string> listaVerificada();
    bool descargaArchivo(const TDown& d);
    void ofreceReinicio();
    void msg(const std::string& texto);

    ParametrosActualizacion p_;
    TProcMsg pMsg_;
    Avance avance_;
    ClienteHttp http_;
    std::string v1_;
    std::string carpetaVersion_;
    std::string cambios_;
    bool nueva_ = false;
    std::atomic<bool> actualizando_{false};
    std::optional<std::string> comando_;
};

// A restart command's words, each quoted so that blanks survive.
std::string lineaComando(const std::vector<std::string>& palabras);

}  // namespace vx
