#pragma once
// A branch as the client program finds it at start: a company database with
// the whole replication structure (stamped with this program's version)
// whose principal branch (1 "Matriz" by default) is active on the default warehouse; the
// ERP's configuration database beside it; and a data folder, made the
// process's, with the settings file and the ERP's connection list. The
// administrator stands in for the replication user.
#include <cstdint>
#include <filesystem>
#include <string>

#include "db/fb/Conexion.h"
#include "support/EmpresaPrueba.h"
#include "support/ServidorPruebas.h"

namespace vx::pruebas {

class SucursalPrueba {
public:
    // The branch `sucursal` named `nombre`; `semilla` gives its company its own ids.
    explicit SucursalPrueba(int sucursal = 1, const std::string& nombre = "Matriz", std::uint32_t semilla = 0);
    ~SucursalPrueba();
    SucursalPrueba(const SucursalPrueba&) = delete;
    SucursalPrueba& operator=(const SucursalPrueba&) = delete;

    fb::Database& db() { return empresa_.db(); }
    const std::string& ruta() const { return empresa_.ruta(); }
    const std::filesystem::path& datos() const { return datos_.ruta(); }
    const std::string& almacen() const { return almacen_; }

    // A value of the settings folder "Vexlor"/"Config_Cliente", or of the
    // root with `raiz` (replacing the one there is).
    void ajuste(const std::string& nombre, const std::string& valor, bool raiz = false);
    void quitaAjuste(const std::string& nombre, bool raiz = false);
    // The ERP connection "Prueba" reaches the database server at `servidor`
    // ("host/port"); by default the test server.
    void servidorConexion(const std::string& servidor);

    static constexpr const char* kConexion = "Prueba";
    static constexpr const char* kEmpresa = "empresa";

private:
    EmpresaPrueba empresa_;
    CarpetaTemporal datos_;
    std::filesystem::path carpetaAnterior_;
    std::string almacen_;
};

}  // namespace vx::pruebas
