/*
 * Locates the database server from environment variables or the packaged password file, and
 * provides throwaway folders and databases on it. ServidorPruebas::actual is computed once per
 * process. It supplies the connection strings and administrator parameters that BaseTemporal uses
 * to create a database inside its own CarpetaTemporal. The BaseTemporal destructor drops the
 * database before the folder goes, because carpeta_ is declared first and is therefore destroyed
 * last.
 */
#include "support/ServidorPruebas.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>
#include <regex>

#include "core/Texto.h"

namespace vx::pruebas {
namespace {

std::string variable(const char* nombre, const std::string& omision = {}) {
    const char* v = std::getenv(nombre);
    // An unset variable and an empty one both fall back to omision.
    return v && *v ? v : omision;
}

// ISC_USER / ISC_PASSWORD from the file the Debian package writes.
void leeArchivoPassword(std::string& usuario, std::string& password) {
    std::ifstream f("/etc/firebird/3.0/SYSDBA.password");
    std::string linea;
    // Matches lines such as ISC_PASSWORD="x" or ISC_USER=x, with the quotes optional. The last
    // matching line for each key wins.
    const std::regex r(R"re(^(ISC_USER|ISC_PASSWORD)="?([^"]*)"?\s*$)re");
    while (std::getline(f, linea)) {
        std::smatch m;
        if (!std::regex_match(linea, m, r)) continue;
        (m[1] == "ISC_USER" ? usuario : password) = m[2];
    }
}

}  // namespace

const ServidorPruebas& ServidorPruebas::actual() {
    static const ServidorPruebas s = [] {
        ServidorPruebas r;
        r.host = variable("VEXLOR_FB_HOST", "127.0.0.1");
        r.puerto = static_cast<int>(numeroInicial(variable("VEXLOR_FB_PORT", "3050")));
        r.usuario = variable("ISC_USER");
        r.password = variable("ISC_PASSWORD");
        // The file is read only when the environment gives no password, and it may then also set
        // the user. SYSDBA is used when neither source gave a user.
        if (r.password.empty()) leeArchivoPassword(r.usuario, r.password);
        if (r.usuario.empty()) r.usuario = "SYSDBA";
        return r;
    }();
    return s;
}

std::string ServidorPruebas::ruta(const std::filesystem::path& archivo) const {
    // Uses the host/port:path form: host h, port 3050 and /tmp/a.fdb give "h/3050:/tmp/a.fdb".
    return host + "/" + std::to_string(puerto) + ":" + archivo.string();
}

std::vector<std::string> ServidorPruebas::parametrosAdministrador() const {
    return {"lc_ctype=ISO8859_1", "user_name=" + usuario, "password=" + password};
}

CarpetaTemporal::CarpetaTemporal() {
    static std::atomic<int> contador{0};
    std::random_device azar;
    ruta_ = std::filesystem::temp_directory_path() /
            ("vexlor-pruebas-" + std::to_string(::getpid()) + "-" + std::to_string(++contador) + "-" +
             std::to_string(azar() % 100000));
    std::filesystem::create_directories(ruta_);
    // The server runs as its own user and creates its files here.
    std::filesystem::permissions(ruta_, std::filesystem::perms::all);
}

CarpetaTemporal::~CarpetaTemporal() {
    std::error_code ec;
    // Passing an error_code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(ruta_, ec);
}

BaseTemporal::BaseTemporal(const std::string& nombre) : db_(std::make_unique<fb::Database>()) {
    const auto& s = ServidorPruebas::actual();
    ruta_ = s.ruta(carpeta_.ruta() / (nombre + ".fdb"));
    db_->fileName = ruta_;
    // Scratch databases need no synchronous writes; creating them is much faster.
    auto parametros = s.parametrosAdministrador();
    parametros.push_back("force_write=0");
    db_->fijaParametros(parametros);
    db_->crea("ISO8859_1");
    // Later connections use the plain administrator parameters, so force_write=0 applies only to
    // the create call.
    db_->fijaParametros(s.parametrosAdministrador());
}

BaseTemporal::~BaseTemporal() {
    try {
        // Dropping the database needs a connection. Errors are swallowed so the destructor never
        // throws.
        if (!db_->connected()) db_->connect();
        db_->elimina();
    } catch (...) {
    }
}

void BaseTemporal::ejecuta(const std::string& sentencias) {
    std::size_t inicio = 0;
    // Splits on every ';', trims each piece and skips empty ones, so "a; ;b" runs "a" and then
    // "b".
    while (inicio < sentencias.size()) {
        auto fin = sentencias.find(';', inicio);
        if (fin == std::string::npos) fin = sentencias.size();
        const std::string s = recorta(sentencias.substr(inicio, fin - inicio));
        if (!s.empty()) db_->ejecutaDirecto(s);
        inicio = fin + 1;
    }
}

}  // namespace vx::pruebas
