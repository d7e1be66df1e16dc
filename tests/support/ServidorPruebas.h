#pragma once
// The Firebird server the tests run against (started by scripts/firebird) and
// scratch databases created on it for each test.
#include <filesystem>
#include <memory>
#include <string>

#include "db/fb/Conexion.h"

namespace vx::pruebas {

struct ServidorPruebas {
    std::string host = "127.0.0.1";
    int puerto = 3050;
    std::string usuario;   // SYSDBA
    std::string password;  // from the environment or the Debian password file

    static const ServidorPruebas& actual();
    // "127.0.0.1/3050:" + ruta
    std::string ruta(const std::filesystem::path& archivo) const;
    std::vector<std::string> parametrosAdministrador() const;
};

// A folder the server can write to, removed with everything in it at the end.
class CarpetaTemporal {
public:
    CarpetaTemporal();
    ~CarpetaTemporal();
    const std::filesystem::path& ruta() const { return ruta_; }

private:
    std::filesystem::path ruta_;
};

// A new, empty ISO8859_1 database; dropped when the object goes.
class BaseTemporal {
public:
    explicit BaseTemporal(const std::string& nombre = "prueba");
    ~BaseTemporal();
    // Connection string of the database on the test server.
    const std::string& ruta() const { return ruta_; }
    // An administrator connection (ISO8859_1), connected.
    fb::Database& db() { return *db_; }
    // Runs statements separated by ";" (no PSQL bodies) as the administrator.
    void ejecuta(const std::string& sentencias);

private:
    CarpetaTemporal carpeta_;
    std::string ruta_;
    std::unique_ptr<fb::Database> db_;
};

}  // namespace vx::pruebas
