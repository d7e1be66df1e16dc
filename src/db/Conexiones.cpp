/*
 * Reads the ERP's connections with ArchivoAjustes and builds each one's base path. It then
 * combines the settings file's connection and company into the two database paths.
 */
#include "db/Conexiones.h"

#include "core/Carpeta.h"
#include "core/Texto.h"
#include "db/ArchivoAjustes.h"

namespace vx {

std::map<std::string, TConn> LeeConexiones(const std::optional<std::filesystem::path>& archivo) {
    std::filesystem::path ruta;
    if (archivo) {
        ruta = *archivo;
    } else {
        ruta = carpetaDatos() / "conexiones.ini";
        std::error_code ec;
        // The data folder's file is used only when it exists. Otherwise the system-wide file is
        // read, and if that is missing too there are no connections.
        if (!std::filesystem::exists(ruta, ec)) ruta = "/etc/vexlor/conexiones.ini";
    }
    std::map<std::string, TConn> conexiones;
    ArchivoAjustes a(ruta);
    if (!a.lee()) return conexiones;
    for (const auto& nombre : a.secciones()) {
        TConn c;
        c.Server = recorta(a.valor(nombre, "servidor"));
        for (char& ch : c.Server)
            if (ch == ':') ch = '/';
        c.Directorio = recorta(a.valor(nombre, "directorio"));
        if (!c.Directorio.empty() && c.Directorio.back() != '/') c.Directorio += '/';
        c.DB = c.Server.empty() ? c.Directorio : c.Server + ":" + c.Directorio;
        conexiones[nombre] = c;
    }
    return conexiones;
}

RutasEmpresa rutasEmpresa(const TConn& conexion, const std::string& empresa) {
    // A backslash anywhere in the base path makes the configuration path use one as well.
    const char separador = conexion.DB.find('\\') != std::string::npos ? '\\' : '/';
    return {conexion.DB + empresa + ".fdb", conexion.DB + "System" + separador + "Config.fdb"};
}

std::optional<RutasEmpresa> rutasConfiguradas(ArchivoAjustes& ini, std::string& error) {
    if (!ini.existe() || !ini.lee(&error) || recorta(ini.conexion()).empty() || recorta(ini.empresa()).empty())
        return std::nullopt;
    const auto conexiones = LeeConexiones();
    const auto conexion = conexiones.find(ini.conexion());
    if (conexion == conexiones.end()) return std::nullopt;
    return rutasEmpresa(conexion->second, ini.empresa());
}

}  // namespace vx
