#pragma once
// The ERP's named connections on this machine: each a database server and
// data directory whose company files are "<DB><empresa>.fdb" and whose
// configuration database is "<DB>System/Config.fdb". Read from the file
// "conexiones.ini" (one section per connection name, keys "servidor" and
// "directorio") in the data folder or, failing that, /etc/vexlor.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace vx {

struct TConn {
    std::string Server;      // "host/port" or empty for a local connection
    std::string Directorio;  // ends with "/"
    std::string DB;          // base of every database path of the connection
};

std::map<std::string, TConn> LeeConexiones(const std::optional<std::filesystem::path>& archivo = {});

struct RutasEmpresa {
    std::string empresa;  // company database
    std::string config;   // the ERP's configuration database
};
RutasEmpresa rutasEmpresa(const TConn& conexion, const std::string& empresa);

class ArchivoAjustes;
// The company the settings file names (it is read here): none when the file,
// its connection or its company is missing; `error` then says what the file
// held wrong, if anything.
std::optional<RutasEmpresa> rutasConfiguradas(ArchivoAjustes& ini, std::string& error);

}  // namespace vx
