#pragma once
// A fresh company database for one test, copied from a template that each
// test program makes once per kind (making one from the scripts takes
// seconds; copying the file takes milliseconds).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "db/fb/Conexion.h"
#include "support/ServidorPruebas.h"

namespace vx::pruebas {

enum class NivelEmpresa {
    Erp,         // the stand-in ERP with its starting data
    Estructura,  // plus the replication tables, with the branch migration's columns
    // Plus the procedures, seed rows and every capture trigger active, for the
    // replication user kUsuarioReplicaPruebas (support/UsuarioPrueba.h).
    Captura
};

// The template of a company of that kind and seed (made the first time and
// shared by every process; named by what it is made of).
std::filesystem::path plantillaEmpresa(NivelEmpresa nivel, std::uint32_t semilla = 0);

class EmpresaPrueba {
public:
    explicit EmpresaPrueba(NivelEmpresa nivel = NivelEmpresa::Estructura, std::uint32_t semilla = 0);
    ~EmpresaPrueba();
    EmpresaPrueba(const EmpresaPrueba&) = delete;
    EmpresaPrueba& operator=(const EmpresaPrueba&) = delete;

    // Connection string on the test server.
    const std::string& ruta() const { return ruta_; }
    // A SYSDBA connection (ISO8859_1), connected.
    fb::Database& db() { return *db_; }

private:
    CarpetaTemporal carpeta_;
    std::string ruta_;
    std::unique_ptr<fb::Database> db_;
};

}  // namespace vx::pruebas
