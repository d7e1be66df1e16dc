/*
 * Reads and writes each branch's scrambled secrets in a settings file, one section for access keys
 * and another for database administrator passwords, both keyed by the branch id as text. Every
 * call opens and parses the file anew, and every write rewrites it.
 */
#include "servidor/ClavesSucursales.h"

#include <stdexcept>
#include <string>

#include "db/ArchivoAjustes.h"
#include "db/ContrasenaServidor.h"
#include "link/Protocolo.h"

namespace vx::servidor {
namespace {

constexpr const char* kSeccion = "sucursales";
constexpr const char* kSeccionAdministradores = "administradores";

ArchivoAjustes abre(const std::filesystem::path& archivo) {
    ArchivoAjustes a(archivo);
    std::string error;
    // Any read failure becomes a runtime_error that names the file, so a caller needs to catch
    // only one exception type.
    if (!a.lee(&error)) throw std::runtime_error("claves de sucursal " + archivo.string() + ": " + error);
    return a;
}

// The scrambled password of `seccion` for the branch; empty when none.
Secreto leeCifrada(const std::filesystem::path& archivo, const char* seccion, int sucursal, const char* que) {
    // With no file configured, every branch simply has no secret, and this is not an error.
    if (archivo.empty()) return {};
    const std::string guardada = abre(archivo).valor(seccion, std::to_string(sucursal));
    if (guardada.empty()) return {};
    try {
        // A stored value that cannot be unscrambled is reported as a runtime_error naming the
        // branch and file, not passed on as invalid_argument.
        return DescifraContrasena(guardada);
    } catch (const std::invalid_argument&) {
        throw std::runtime_error(std::string(que) + " de la sucursal " + std::to_string(sucursal) + " en " +
                                 archivo.string() + " no es válida");
    }
}

void guardaCifrada(const std::filesystem::path& archivo, const char* seccion, int sucursal, const Secreto& valor) {
    // Storing needs a file, unlike reading, which treats a missing path as empty.
    if (archivo.empty()) throw std::runtime_error("no hay archivo de claves de sucursal");
    ArchivoAjustes a = abre(archivo);
    // The value is scrambled before it is set, and the whole file is then written back with that
    // entry replaced.
    a.fija(seccion, std::to_string(sucursal), CifraContrasena(valor));
    a.escribe();
}

}  // namespace

Secreto ClavesSucursales::clave(int sucursal) const {
    return leeCifrada(archivo_, kSeccion, sucursal, "la clave");
}

Secreto ClavesSucursales::administrador(int sucursal) const {
    return leeCifrada(archivo_, kSeccionAdministradores, sucursal, "la contraseña del administrador");
}

void ClavesSucursales::fijaAdministrador(int sucursal, const Secreto& password) const {
    guardaCifrada(archivo_, kSeccionAdministradores, sucursal, password);
}

Secreto ClavesSucursales::emite(int sucursal) const {
    // The new key replaces the old one in the file before it is returned, so the branch's previous
    // key stops matching.
    Secreto clave = protocolo::nuevaClaveAcceso();
    guardaCifrada(archivo_, kSeccion, sucursal, clave);
    return clave;
}

}  // namespace vx::servidor
