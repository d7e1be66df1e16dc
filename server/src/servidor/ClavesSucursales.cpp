#include "servidor/ClavesSucursales.h"

#include <stdexcept>
#include <string>

#include "db/ArchivoAjustes.h"
#include "db/ContrasenaServidor.h"
#include "link/Protocolo.h"

namespace vx::servidor {
namespace {

constexpr const char* kSeccion = "sucursales";

ArchivoAjustes abre(const std::filesystem::path& archivo) {
    ArchivoAjustes a(archivo);
    std::string error;
    if (!a.lee(&error)) throw std::runtime_error("claves de sucursal " + archivo.string() + ": " + error);
    return a;
}

}  // namespace

Secreto ClavesSucursales::clave(int sucursal) const {
    if (archivo_.empty()) return {};
    const std::string guardada = abre(archivo_).valor(kSeccion, std::to_string(sucursal));
    if (guardada.empty()) return {};
    try {
        return DescifraContrasena(guardada);
    } catch (const std::invalid_argument&) {
        throw std::runtime_error("la clave de la sucursal " + std::to_string(sucursal) + " en " + archivo_.string() +
                                 " no es válida");
    }
}

Secreto ClavesSucursales::emite(int sucursal) const {
    if (archivo_.empty()) throw std::runtime_error("no hay archivo de claves de sucursal");
    ArchivoAjustes a = abre(archivo_);
    Secreto clave = protocolo::nuevaClaveAcceso();
    a.fija(kSeccion, std::to_string(sucursal), CifraContrasena(clave));
    a.escribe();
    return clave;
}

}  // namespace vx::servidor
