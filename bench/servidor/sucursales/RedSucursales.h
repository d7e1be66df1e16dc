#pragma once
// The benchmark's network: head office and N branches, each a stand-in ERP
// company with the replication structure, the branches registered at head
// office and set up as the client program finds them (settings in the
// database, the ERP's configuration database beside the company, a data
// folder). Made once in a cache folder and brought in step there; every run
// works on a copy of it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "db/fb/Conexion.h"

namespace vx::bench {

// Connects `db` to `ruta` on the test server as its administrator.
void abreComoAdministrador(fb::Database& db, const std::string& ruta);
// Sets a value of the client's settings in a branch's database
// ("Vexlor"/"Config_Cliente", or the root with `raiz`).
void fijaAjuste(fb::Database& db, const std::string& nombre, const std::string& valor, bool raiz = false);

struct SucursalRed {
    int id = 0;
    std::string nombre;
    std::filesystem::path carpeta;  // the company file and its System/ folder
    std::string ruta;               // the company on the test server
    std::filesystem::path datos;    // the client program's data folder
};

class RedSucursales {
public:
    // The network of `n` branches under `carpeta` (nothing is made yet).
    RedSucursales(std::filesystem::path carpeta, int n);

    const std::filesystem::path& carpeta() const { return carpeta_; }
    const std::string& oficina() const { return oficina_; }
    std::vector<SucursalRed>& sucursales() { return sucursales_; }
    // The databases exist and were brought in step.
    bool lista() const;
    void marcaLista() const;
    // Makes every database (the demo's articles at head office).
    void construye(int articulosDemo) const;
    // Copies the whole network into `destino`, for a run.
    RedSucursales copia(const std::filesystem::path& destino) const;

    // The branches' replication user (what they apply is not captured again).
    static constexpr const char* kUsuarioReplica = "VX_REPLICA_BENCH";
    static constexpr const char* kAcceso = "acceso del banco de sucursales";

private:
    std::filesystem::path modelo(std::uint32_t semilla) const;
    void construyeSucursal(const SucursalRed& s) const;

    std::filesystem::path carpeta_;
    std::string oficina_;
    std::vector<SucursalRed> sucursales_;
};

}  // namespace vx::bench
