#pragma once
// Head office for a branch of SucursalPrueba: its own company database with
// the branch registered, and the server program on loopback. The branch's
// settings name the server and hold its access password.
#include <memory>

#include "servidor/ServidorVexlor.h"
#include "support/EmpresaPrueba.h"
#include "support/Enlace.h"
#include "support/SucursalPrueba.h"

namespace vx::pruebas {

class OficinaPrueba {
public:
    explicit OficinaPrueba(SucursalPrueba& sucursal);
    ~OficinaPrueba();
    const BitacoraMemoria& log() const { return log_; }
    fb::Database& db() { return oficina_.db(); }
    // The shared access password of the server.
    static constexpr const char* kAcceso = "acceso de la oficina";

private:
    EmpresaPrueba oficina_{NivelEmpresa::Estructura, 7};
    BitacoraMemoria log_;
    std::unique_ptr<servidor::ServidorVexlor> servidor_;
};

}  // namespace vx::pruebas
