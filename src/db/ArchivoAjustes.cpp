/*
 * Holds the settings file as a map of sections to keys to values; lee fills it with inih's
 * ini_parse and escribe writes all of it back. Typed readers built on valor apply defaults and
 * ranges for the port and the log limits. The secret fields pass through CifraContrasena on the
 * way in and DescifraContrasena on the way out. lee clears the whole map first, so values set with
 * fija before it are lost.
 */
#include "db/ArchivoAjustes.h"

#include <algorithm>
#include <stdexcept>

#include <ini.h>

#include "core/Carpeta.h"
#include "core/Texto.h"
#include "db/ContrasenaServidor.h"
#include "db/Proceso.h"

namespace vx {

namespace {

// The file in the data folder; no path while no data folder is set.
std::filesystem::path rutaEnCarpetaDatos() {
    const auto carpeta = carpetaDatosFijada();
    return carpeta ? *carpeta / ArchivoAjustes::kNombre : std::filesystem::path();
}

}  // namespace

ArchivoAjustes::ArchivoAjustes() : ruta_(rutaEnCarpetaDatos()) {}
ArchivoAjustes::ArchivoAjustes(std::filesystem::path ruta) : ruta_(std::move(ruta)) {}

bool ArchivoAjustes::existe() const {
    std::error_code ec;
    return std::filesystem::exists(ruta_, ec);
}

bool ArchivoAjustes::lee(std::string* error) {
    secciones_.clear();
    // A missing file, or an empty path while no data folder is set, leaves the map empty and
    // counts as success.
    if (!existe()) return true;
    auto manejador = [](void* usuario, const char* seccion, const char* clave, const char* valor) -> int {
        auto& s = *static_cast<decltype(secciones_)*>(usuario);
        // A repeated key keeps the last value read; returning 1 tells ini_parse to go on parsing.
        s[seccion][clave] = valor;
        return 1;
    };
    const int r = ini_parse(ruta_.c_str(), manejador, &secciones_);
    if (r == 0) return true;
    // ini_parse gives a negative value when the file cannot be opened; otherwise it gives the
    // number of the first line with an error.
    if (error) *error = r < 0 ? "no se pudo leer " + ruta_.string() : "error en la línea " + std::to_string(r);
    return false;
}

void ArchivoAjustes::escribe() const {
    if (ruta_.empty()) throw std::runtime_error("La carpeta de datos del programa no está fijada");
    std::string texto;
    for (const auto& [seccion, claves] : secciones_) {
        texto += "[" + seccion + "]\n";
        // Sections and keys are written in the map's sorted order, not the order in which they
        // were read.
        for (const auto& [clave, valor] : claves) texto += clave + "=" + valor + "\n";
        texto += "\n";
    }
    escribeArchivoPrivado(ruta_, texto);
}

std::string ArchivoAjustes::valor(const std::string& seccion, const std::string& clave) const {
    const auto s = secciones_.find(seccion);
    if (s == secciones_.end()) return {};
    const auto v = s->second.find(clave);
    return v == s->second.end() ? std::string() : v->second;
}

std::vector<std::string> ArchivoAjustes::secciones() const {
    std::vector<std::string> r;
    for (const auto& [s, claves] : secciones_) r.push_back(s);
    return r;
}

void ArchivoAjustes::fija(const std::string& seccion, const std::string& clave, const std::string& valor) {
    secciones_[seccion][clave] = valor;
}

int ArchivoAjustes::puertoTcp() const {
    long long v = 0;
    // Anything outside 1..65535, or text that is not a whole number, gives 0.
    return esEntero(recorta(valor("tcp", "puerto")), v) && v > 0 && v < 65536 ? static_cast<int>(v) : 0;
}

LimiteArchivo ArchivoAjustes::limiteLogs() const {
    auto numero = [this](const char* clave, long long minimo, long long defecto, long long maximo) {
        long long v = 0;
        return esEntero(recorta(valor("logs", clave)), v) ? std::clamp(v, minimo, maximo) : defecto;
    };
    // Values out of range are clamped, not rejected: megabytes=0 gives 1 MiB and 5000 gives 1024
    // MiB. A non-number gives the default of 10 MiB and 5 rotated files.
    return {.bytes = static_cast<std::uintmax_t>(numero("megabytes", 1, 10, 1024)) * 1024 * 1024,
            .rotados = static_cast<int>(numero("rotados", 0, 5, 50))};
}

std::string ArchivoAjustes::usuarioReplica() const {
    const std::string u = recorta(valor("replicacion", "usuario"));
    return u.empty() ? kUsuarioReplicaPorOmision : u;
}

Secreto ArchivoAjustes::passwordReplica() const {
    const std::string guardada = valor("replicacion", "password");
    return guardada.empty() ? Secreto() : DescifraContrasena(guardada);
}

void ArchivoAjustes::fijaReplica(const std::string& usuario, const Secreto& password) {
    fija("replicacion", "usuario", usuario);
    fija("replicacion", "password", CifraContrasena(password));
}

Secreto ArchivoAjustes::claveAcceso() const {
    const std::string guardada = valor("acceso", "clave");
    return guardada.empty() ? Secreto() : DescifraContrasena(guardada);
}

void ArchivoAjustes::fijaClaveAcceso(const Secreto& clave) { fija("acceso", "clave", CifraContrasena(clave)); }

LimiteArchivo leeLimiteLogs() {
    ArchivoAjustes a;
    // A file that fails to parse gives a default-constructed LimiteArchivo rather than the [logs]
    // defaults of limiteLogs.
    return a.lee() ? a.limiteLogs() : LimiteArchivo{};
}

}  // namespace vx
