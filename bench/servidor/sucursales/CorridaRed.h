#pragma once
// One run of the network: the server program VexlorServidor as a process on
// head office's database and every branch's client program (VexlorCliente
// --headless) as a process of its own, all on loopback, until the object goes.
#include <memory>
#include <string>
#include <vector>

#include "db/fb/Conexion.h"
#include "servidor/ServidorProceso.h"
#include "servidor/sucursales/Comparacion.h"
#include "servidor/sucursales/RedSucursales.h"
#include "support/ProgramaPrueba.h"
#include "support/UsuarioPrueba.h"

namespace vx::bench {

struct MuestraServidor {
    double memoriaMiB = 0;  // resident now
    int hilos = 0;
    int conexionesBase = 0;  // attachments to head office's database, this one's excluded
};

class CorridaRed {
public:
    explicit CorridaRed(RedSucursales& red);
    ~CorridaRed();

    bool inicio() const;
    // The branches whose catalogue is not yet head office's ("name: tables";
    // with `todas` false only the first table of each).
    std::vector<std::string> desiguales(bool todas = false);
    MuestraServidor muestra();
    double memoriaPicoServidorMiB();
    // How long each pass took at head office, in ms, as the server logged it.
    std::vector<double> pasadas() const;
    // The error lines of every program's output so far.
    std::vector<std::string> errores() const;
    // Stops the branches, then the server.
    void termina();

private:
    void preparaSucursal(const SucursalRed& s);

    RedSucursales& red_;
    fb::Database oficina_;
    std::unique_ptr<ComparacionCatalogo> comparacion_;
    std::vector<std::unique_ptr<fb::Database>> sucursales_;
    std::unique_ptr<pruebas::UsuarioPrueba> replica_;
    std::unique_ptr<pruebas::ServidorProceso> servidor_;
    std::vector<std::unique_ptr<pruebas::ProgramaPrueba>> clientes_;
};

}  // namespace vx::bench
