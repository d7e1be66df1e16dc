#pragma once
// Head office and two branches on the test server: three company databases
// of the same ERP data under different ids (different seeds), capture
// active everywhere, the branches registered at head office and set up to
// reach our server program on loopback. A branch's pass runs its real
// worker in this process, one branch at a time (the worker finds its
// database and replication user process-wide).
#include <memory>
#include <optional>
#include <string>

#include "servidor/ServidorVexlor.h"
#include "support/EmpresaPrueba.h"
#include "support/Enlace.h"
#include "support/UsuarioPrueba.h"

namespace vx::pruebas {

class Hub {
public:
    Hub();
    ~Hub();

    EmpresaPrueba oficina{NivelEmpresa::Captura, 0};
    EmpresaPrueba norte{NivelEmpresa::Captura, 1};
    EmpresaPrueba sur{NivelEmpresa::Captura, 2};
    BitacoraMemoria logServidor;

    static constexpr int kNorte = 2, kSur = 3;
    std::string puertoServidor() const;

    // One connection of the branch's worker, ended after `pasadas` complete
    // passes or when the worker ends by itself, through `puerto` (the
    // server's by default). Returns the worker's final message.
    std::string pasada(EmpresaPrueba& sucursal, int pasadas = 1, const std::string& puerto = {},
                       BitacoraMemoria* log = nullptr);
    // Passes at both branches until nothing moves: the initial load, then
    // what each sent reaches the other.
    void sincroniza();

private:
    void configuraSucursal(EmpresaPrueba& e, int id, const std::string& nombre);
    std::optional<UsuarioReplicaPrueba> replica_;
    std::unique_ptr<servidor::ServidorVexlor> servidor_;
};

// The text of one statement's rows (see Consultas.h) on a company.
std::string en(EmpresaPrueba& e, const std::string& sql);

}  // namespace vx::pruebas
