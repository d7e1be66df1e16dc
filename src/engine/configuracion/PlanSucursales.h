#pragma once
// The local branch table made to match head office's list of branches: the
// branches head office no longer lists are removed, the known ones take the
// server's name and status, the new ones come in as normal branches, and this
// database's branch becomes the only principal one, on its main warehouse.
// The plan is worked out without the database so that every rule can be
// checked on its own; `aplicaPlanSucursales` then runs it in one transaction.
#include <optional>
#include <string>
#include <vector>

#include "db/fb/Conexion.h"

namespace vx::configuracion {

// A branch as head office lists it (every kind, hidden ones included).
struct SucursalServidor {
    int id = 0;
    std::string nombre, estatus, tipo;
    std::optional<double> fechaAlta;  // day number
    bool operator==(const SucursalServidor&) const = default;
};

struct PlanSucursales {
    std::vector<int> borrar;                     // local branches head office no longer lists
    std::vector<SucursalServidor> actualizar;    // name and status from head office
    std::vector<SucursalServidor> insertar;      // new here, kind 'N'
    int principal = 0;                           // the only branch of kind 'P'
    int almacen = -1;                            // its main warehouse
};

// Throws std::invalid_argument when `principal` is not among the server's
// branches or the warehouse is not chosen (below 1).
PlanSucursales planificaSucursales(const std::vector<SucursalServidor>& servidor,
                                   const std::vector<int>& locales, int principal, int almacen);

// The ids in ORB_SYNC_SUCURSALES.
std::vector<int> sucursalesLocales(fb::Transaction& t);

// Runs the plan on `t` (not committed).
void aplicaPlanSucursales(fb::Transaction& t, const PlanSucursales& plan);

// Makes `sucursal` the only principal branch, on `almacen` (kept when -1).
void fijaPrincipal(fb::Transaction& t, int sucursal, int almacen);

}  // namespace vx::configuracion
