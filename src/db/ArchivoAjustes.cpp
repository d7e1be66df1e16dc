#include "db/ArchivoAjustes.h"

#include <fcntl.h>
#include <ini.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "core/Carpeta.h"
#include "core/Texto.h"
#include "db/ContrasenaServidor.h"
#include "db/Proceso.h"

namespace vx {

ArchivoAjustes::ArchivoAjustes() : ruta_(carpetaDatos() / kNombre) {}
ArchivoAjustes::ArchivoAjustes(std::filesystem::path ruta) : ruta_(std::move(ruta)) {}

bool ArchivoAjustes::existe() const {
    std::error_code ec;
    return std::filesystem::exists(ruta_, ec);
}

bool ArchivoAjustes::lee(std::string* error) {
    secciones_.clear();
    if (!existe()) return true;
    auto manejador = [](void* usuario, const char* seccion, const char* clave, const char* valor) -> int {
        auto& s = *static_cast<decltype(secciones_)*>(usuario);
        s[seccion][clave] = valor;
        return 1;
    };
    const int r = ini_parse(ruta_.c_str(), manejador, &secciones_);
    if (r == 0) return true;
    if (error) *error = r < 0 ? "no se pudo leer " + ruta_.string() : "error en la línea " + std::to_string(r);
    return false;
}

void ArchivoAjustes::escribe() const {
    std::string texto;
    for (const auto& [seccion, claves] : secciones_) {
        texto += "[" + seccion + "]\n";
        for (const auto& [clave, valor] : claves) texto += clave + "=" + valor + "\n";
        texto += "\n";
    }
    // Written beside the old file and renamed over it, so a failure never
    // leaves half a file; readable by its owner only.
    const std::filesystem::path temporal = ruta_.string() + ".nuevo";
    const int fd = ::open(temporal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("no se pudo escribir " + temporal.string());
    ::fchmod(fd, 0600);
    const bool ok = ::write(fd, texto.data(), texto.size()) == static_cast<ssize_t>(texto.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temporal.c_str(), ruta_.c_str()) != 0) {
        ::unlink(temporal.c_str());
        throw std::runtime_error("no se pudo escribir " + ruta_.string());
    }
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
    return esEntero(recorta(valor("tcp", "puerto")), v) && v > 0 && v < 65536 ? static_cast<int>(v) : 0;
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

}  // namespace vx
