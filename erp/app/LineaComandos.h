#pragma once
// The command line of vexlor-erp.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vx::erp {

enum class Accion { Ayuda, CrearEmpresa, CrearConfig, Demo, Verificar, Sql };

struct Orden {
    Accion accion = Accion::Ayuda;
    std::string ruta;                       // database file on the server, or "host/port:path"
    std::vector<std::string> empresas;      // crear-config
    std::string sentencia;                  // sql
    std::optional<std::size_t> articulos;   // size of the demo data
    std::uint32_t semilla = 0;
    std::string servidor = "127.0.0.1";
    int puerto = 3050;
    std::string usuario;           // empty: ISC_USER, else SYSDBA
    std::string archivoPassword;   // empty: ISC_PASSWORD
};

// A command line that cannot be run; the text says why, in Spanish.
class ErrorUso : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Orden leeOrden(const std::vector<std::string>& argumentos);

// The connection string of the order's database: its path on the server
// given by --servidor and --puerto, unless the path already names a server.
std::string cadenaConexion(const Orden& orden);

const std::string& textoAyuda();

}  // namespace vx::erp
