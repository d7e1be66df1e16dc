/*
 * Loads and saves AjustesServidor in the [servidor] section of a settings file. lee starts from
 * the struct's defaults and overwrites only keys that are present and acceptable. escribe writes
 * back each key lee reads, with the passwords passed through CifraContrasena to match
 * DescifraContrasena, and the path helpers fall back to files in the data folder.
 */
#include "servidor/AjustesServidor.h"

#include <algorithm>
#include <stdexcept>

#include "core/Carpeta.h"
#include "core/Texto.h"
#include "db/ArchivoAjustes.h"
#include "db/ConfigCliente.h"
#include "db/ContrasenaServidor.h"
#include "db/Proceso.h"

namespace vx::servidor {

AjustesServidor AjustesServidor::lee(const std::filesystem::path& archivo) {
    ArchivoAjustes a(archivo);
    std::string error;
    // A file that cannot be parsed throws with its path in front of the error.
    if (!a.lee(&error)) throw std::runtime_error(archivo.string() + ": " + error);
    AjustesServidor r;
    // Values are trimmed, and an empty one keeps the default, so a blank "direccion=" still
    // listens on 0.0.0.0.
    auto valor = [&](const char* clave, std::string& destino) {
        const std::string v = recorta(a.valor("servidor", clave));
        if (!v.empty()) destino = v;
    };
    valor("direccion", r.direccion);
    valor("puerto", r.puerto);
    valor("base_datos", r.baseDatos);
    valor("usuario_base", r.usuarioBase);
    valor("tipo", r.tipo);
    valor("certificado", r.certificado);
    valor("clave_certificado", r.claveCertificado);
    // TLS stays on unless the trimmed, upper-cased value is exactly "N": a missing value, "s" or
    // "no" (which becomes "NO") all leave it on.
    r.tls = mayusculas(recorta(a.valor("servidor", "tls"))) != "N";
    // Passwords are not trimmed and are decrypted only when present.
    if (const std::string p = a.valor("servidor", "password_base"); !p.empty()) r.passwordBase = DescifraContrasena(p);
    if (const std::string p = a.valor("servidor", "password_acceso"); !p.empty())
        r.passwordAcceso = DescifraContrasena(p);
    if (const std::string o = recorta(a.valor("servidor", "opciones")); !o.empty()) r.opciones = divideComas(o);
    auto positivo = [&](const char* clave, int& destino) {
        // Only positive values count, and they are capped: max_sesiones=250000 gives 100000, while
        // 0, a negative or a missing value keeps the default.
        if (const long long m = numeroInicial(a.valor("servidor", clave)); m > 0) destino = static_cast<int>(std::min(m, 100000LL));
    };
    positivo("max_sesiones", r.maxSesiones);
    positivo("max_previas", r.maxPrevias);
    positivo("max_por_direccion", r.maxPorDireccion);
    int segundos = 0;
    // This goes through a local variable, so zero or a missing value keeps the 10000 ms default.
    positivo("segundos_saludo", segundos);
    if (segundos > 0) r.plazoSaludo = std::chrono::seconds(segundos);
    // Only an exact "S" allows an empty password; unlike tls, the value is not upper-cased, so "s"
    // does not.
    r.permitirPasswordVacio = recorta(a.valor("servidor", "permitir_password_vacio")) == "S";
    if (const std::string m = recorta(a.valor("servidor", "segundos_marca_segura")); !m.empty())
        r.segundosMarcaSegura = static_cast<int>(std::max(0LL, numeroInicial(m)));
    if (const long long t = numeroInicial(a.valor("servidor", "segundos_tolerancia_saludo")); t > 0)
        r.segundosToleranciaSaludo = static_cast<int>(t);
    const auto lector = [&a](const std::string& clave) { return a.valor("servidor", clave); };
    // 10 and 99999 are the bounds the field's comment gives, and the current value serves as the
    // default.
    r.maximoCatalogos = LeeMaximo(lector, "maximo_catalogos", 10, r.maximoCatalogos, 99999);
    const auto lectura = std::chrono::duration_cast<std::chrono::seconds>(r.plazoLectura).count();
    // The default read timeout is converted to whole seconds to serve as the fallback, and the
    // result is converted back; the bounds passed are 30 and 3600.
    r.plazoLectura = std::chrono::seconds(LeeMaximo(lector, "segundos_lectura", 30, static_cast<int>(lectura), 3600));
    r.megabytesConjunto = LeeMaximo(lector, "megabytes_conjunto", 1, r.megabytesConjunto, 4096);
    return r;
}

std::vector<std::string> AjustesServidor::parametrosBase() const {
    // The connection lines fix the character set to ISO8859_1 and enter with the server's own user
    // under role kRolErp.
    return {"lc_ctype=ISO8859_1", "user_name=" + usuarioBase, "password=" + passwordBase.valor(),
            std::string("sql_role_name=") + kRolErp};
}

void AjustesServidor::escribe(const std::filesystem::path& archivo) const {
    ArchivoAjustes a(archivo);
    a.fija("servidor", "direccion", direccion);
    a.fija("servidor", "puerto", puerto);
    a.fija("servidor", "base_datos", baseDatos);
    a.fija("servidor", "usuario_base", usuarioBase);
    a.fija("servidor", "password_base", CifraContrasena(passwordBase));
    a.fija("servidor", "password_acceso", CifraContrasena(passwordAcceso));
    a.fija("servidor", "tipo", tipo);
    a.fija("servidor", "opciones", textoComas(opciones));
    a.fija("servidor", "max_sesiones", std::to_string(maxSesiones));
    a.fija("servidor", "max_previas", std::to_string(maxPrevias));
    a.fija("servidor", "max_por_direccion", std::to_string(maxPorDireccion));
    // The greeting time limit is stored in whole seconds, so 10500 ms is written as 10.
    a.fija("servidor", "segundos_saludo",
           std::to_string(std::chrono::duration_cast<std::chrono::seconds>(plazoSaludo).count()));
    a.fija("servidor", "permitir_password_vacio", permitirPasswordVacio ? "S" : "N");
    a.fija("servidor", "segundos_marca_segura", std::to_string(segundosMarcaSegura));
    a.fija("servidor", "segundos_tolerancia_saludo", std::to_string(segundosToleranciaSaludo));
    a.fija("servidor", "tls", tls ? "S" : "N");
    a.fija("servidor", "certificado", certificado);
    a.fija("servidor", "clave_certificado", claveCertificado);
    a.fija("servidor", "maximo_catalogos", std::to_string(maximoCatalogos));
    a.fija("servidor", "segundos_lectura",
           std::to_string(std::chrono::duration_cast<std::chrono::seconds>(plazoLectura).count()));
    a.fija("servidor", "megabytes_conjunto", std::to_string(megabytesConjunto));
    // The file is written only here, after every key has been set.
    a.escribe();
}

std::filesystem::path AjustesServidor::rutaCertificado() const {
    // An empty path resolves against carpetaDatos(), so the data folder must be set before this is
    // called.
    return certificado.empty() ? carpetaDatos() / "VexlorServidor.crt" : std::filesystem::path(certificado);
}

std::filesystem::path AjustesServidor::rutaClave() const {
    return claveCertificado.empty() ? carpetaDatos() / "VexlorServidor.key" : std::filesystem::path(claveCertificado);
}

}  // namespace vx::servidor
