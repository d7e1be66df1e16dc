#pragma once
// The load of the benchmark: every branch changes its articles, their prices
// and its clients at a steady rate, and head office changes the prices of
// its own articles, each through a connection of its own as an ERP user
// would (captured, queued). Each site changes only rows it owns, so the
// network can end equal: two sites changing one row at once would each
// keep the other's value.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "db/fb/Conexion.h"
#include "servidor/sucursales/RedSucursales.h"

namespace vx::bench {

class CargaSucursales {
public:
    // `porSucursal` changes a second at each branch, `oficina` at head office.
    CargaSucursales(RedSucursales& red, double porSucursal, double oficina);
    ~CargaSucursales();

    void inicia();
    void detiene();
    long cambiosSucursales() const { return cambiosSucursales_; }
    long cambiosOficina() const { return cambiosOficina_; }
    long errores() const { return errores_; }

private:
    void ciclo();
    void cambiaSucursal(std::size_t i, long n);
    void cambiaOficina(long n);
    void ejecuta(fb::Database& db, int tipo, const std::string& nombre, double valor);

    double porSucursal_, porOficina_;
    fb::Database oficina_;
    std::vector<std::unique_ptr<fb::Database>> sucursales_;
    std::vector<int> ids_;
    std::vector<std::string> articulosOficina_;
    std::atomic<bool> parar_{false};
    std::atomic<long> cambiosSucursales_{0}, cambiosOficina_{0}, errores_{0};
    std::thread hilo_;
};

}  // namespace vx::bench
