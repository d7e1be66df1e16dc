#include "servidor/AjustesServidor.h"

#include <algorithm>
#include <stdexcept>

#include "core/Texto.h"
#include "db/ArchivoAjustes.h"
#include "db/ContrasenaServidor.h"

namespace vx::servidor {

AjustesServidor AjustesServidor::lee(const std::filesystem::path& archivo) {
    ArchivoAjustes a(archivo);
    std::string error;
    if (!a.lee(&error)) throw std::runtime_error(archivo.string() + ": " + error);
    AjustesServidor r;
    auto valor = [&](const char* clave, std::string& destino) {
        const std::string v = recorta(a.valor("servidor", clave));
        if (!v.empty()) destino = v;
    };
    valor("direccion", r.direccion);
    valor("puerto", r.puerto);
    valor("base_datos", r.baseDatos);
    valor("usuario_base", r.usuarioBase);
    valor("tipo", r.tipo);
    if (const std::string p = a.valor("servidor", "password_base"); !p.empty()) r.passwordBase = DescifraContrasena(p);
    if (const std::string p = a.valor("servidor", "password_acceso"); !p.empty())
        r.passwordAcceso = DescifraContrasena(p);
    if (const std::string o = recorta(a.valor("servidor", "opciones")); !o.empty()) r.opciones = divideComas(o);
    if (const long long m = numeroInicial(a.valor("servidor", "max_sesiones")); m > 0) r.maxSesiones = static_cast<int>(m);
    if (const std::string m = recorta(a.valor("servidor", "segundos_marca_segura")); !m.empty())
        r.segundosMarcaSegura = static_cast<int>(std::max(0LL, numeroInicial(m)));
    if (const long long t = numeroInicial(a.valor("servidor", "segundos_tolerancia_saludo")); t > 0)
        r.segundosToleranciaSaludo = static_cast<int>(t);
    return r;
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
    a.fija("servidor", "segundos_marca_segura", std::to_string(segundosMarcaSegura));
    a.fija("servidor", "segundos_tolerancia_saludo", std::to_string(segundosToleranciaSaludo));
    a.escribe();
}

}  // namespace vx::servidor
