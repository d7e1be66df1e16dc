#pragma once
// The settings file VexlorCliente.ini in the data folder: what is needed
// before the company database can be opened (the ERP connection and company,
// a port override), the replication user's credentials and the key presented
// to head office. Written with mode 0600; secrets are kept scrambled, never in
// the clear, and never in the database, which every ERP user can read.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/ArchivoPrivado.h"
#include "core/Secreto.h"

namespace vx {

class ArchivoAjustes {
public:
    static constexpr const char* kNombre = "VexlorCliente.ini";

    // The file in the data folder. While no data folder is set it reads as
    // missing and cannot be written (never the current directory).
    ArchivoAjustes();
    explicit ArchivoAjustes(std::filesystem::path ruta);

    // Reads the file; a missing file reads as empty. False when the file
    // exists but cannot be parsed (the line number goes to `error`).
    bool lee(std::string* error = nullptr);
    // Writes every section and key (mode 0600); throws std::runtime_error.
    void escribe() const;
    bool existe() const;
    const std::filesystem::path& ruta() const { return ruta_; }

    std::string valor(const std::string& seccion, const std::string& clave) const;
    std::vector<std::string> secciones() const;
    void fija(const std::string& seccion, const std::string& clave, const std::string& valor);

    // [vexlor_cliente] conexion / empresa
    std::string conexion() const { return valor("vexlor_cliente", "conexion"); }
    std::string empresa() const { return valor("vexlor_cliente", "empresa"); }
    // [tcp] puerto, 0 when missing or not a number
    int puertoTcp() const;
    // [replicacion] usuario / password
    std::string usuarioReplica() const;
    Secreto passwordReplica() const;
    void fijaReplica(const std::string& usuario, const Secreto& password);
    // [acceso] clave: the key (or shared password) this branch proves to head
    // office. Throws std::invalid_argument when the stored text is not valid.
    Secreto claveAcceso() const;
    void fijaClaveAcceso(const Secreto& clave);
    // [logs] megabytes (1 to 1024, 10 when missing or not a number) and
    // rotados (0 to 50, 5): the size at which a day's log file (and the debug
    // file) rotates, and how many rotated files stay.
    LimiteArchivo limiteLogs() const;

private:
    std::filesystem::path ruta_;
    std::map<std::string, std::map<std::string, std::string>> secciones_;
};

// The log limits of the data folder's settings file (the defaults when it
// cannot be read).
LimiteArchivo leeLimiteLogs();

}  // namespace vx
