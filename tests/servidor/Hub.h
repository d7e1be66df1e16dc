#pragma once
// Head office and two branches on the test server: three company databases
// of the same ERP data under different ids (different seeds), capture
// active everywhere, the branches registered at head office and set up to
// reach our server program on loopback. A branch's pass runs its real
// worker in this process, one branch at a time (the worker finds its
// database and replication user process-wide).
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "link/Protocolo.h"
#include "link/Transport.h"
#include "servidor/ServidorVexlor.h"
#include "worker/ClienteWorker.h"
#include "support/CarpetaDatosPrueba.h"
#include "support/EmpresaPrueba.h"
#include "support/CertificadoPrueba.h"
#include "support/Enlace.h"
#include "support/UsuarioPrueba.h"
#include "worker/ClienteWorker.h"

namespace vx::pruebas {

class Hub {
public:
    // With `servidorPropio` the server program runs in this process;
    // without it the caller runs it (with ajustesServidor()).
    explicit Hub(bool servidorPropio = true);
    ~Hub();

    // The branches' settings file (their access password goes there) stays in a temporary folder.
    CarpetaDatosPrueba datos;
    EmpresaPrueba oficina{NivelEmpresa::Captura, 0};
    EmpresaPrueba norte{NivelEmpresa::Captura, 1};
    EmpresaPrueba sur{NivelEmpresa::Captura, 2};
    BitacoraMemoria logServidor;

    static constexpr int kNorte = 2, kSur = 3;
    // The branches' workers' timings, when set; by default tiemposHub().
    std::optional<TiemposWorker> tiemposWorker;
    std::string puertoServidor() const;
    // The server's settings for head office's database (port 0: any free one).
    servidor::AjustesServidor ajustesServidor() const;

    // One connection of the branch's worker, ended after `pasadas` complete
    // passes or when the worker ends by itself, through `puerto` (the
    // server's by default). Returns the worker's final message.
    std::string pasada(EmpresaPrueba& sucursal, int pasadas = 1, const std::string& puerto = {},
                       BitacoraMemoria* log = nullptr);
    // The branch's worker runs passes until `listo` holds (checked every
    // 10 ms, at most `limite`); false when it never did.
    bool replicaHasta(EmpresaPrueba& sucursal, const std::function<bool()>& listo, const std::string& puerto,
                      std::chrono::seconds limite);
    // Passes of the branch until `listo` holds (at most 90 s); when it never
    // does, the branch's log (`log`, or one of its own) and head office's go
    // to the test's output.
    bool replica(EmpresaPrueba& sucursal, const std::function<bool()>& listo, const std::string& puerto = {},
                 BitacoraMemoria* log = nullptr);
    // Head office's log without its keep-alive lines, to the test's output.
    void vuelcaOficina() const;
    // Passes at both branches until nothing moves: the initial load, then
    // what each sent reaches the other.
    void sincroniza();

    // The branches' workers call it when head office's settings arrived.
    TpConfig alConfigurar;

    // The same with the worker's log kept in `bitacora` and its final message in `final`.
    bool replicaHasta(EmpresaPrueba& sucursal, const std::function<bool()>& listo, const std::string& puerto,
                      std::chrono::seconds limite, BitacoraMemoria& bitacora, std::string* final);

private:
    void configuraSucursal(EmpresaPrueba& e, int id, const std::string& nombre);

    EnlacePrueba enlace_;  // the workers pin the test certificate
    std::optional<UsuarioReplicaPrueba> replica_;
    std::unique_ptr<servidor::ServidorVexlor> servidor_;
};

// Short polls, the next pass as soon as one ends, no limit of passes per
// connection.
TiemposWorker tiemposHub();

// The opening handshake as branch `sucursal` holding `clave`, over `t`;
// true when the server proved the same key. `s` keeps the handshake's values.
bool saludaComo(TTransport& t, int sucursal, const Secreto& clave, protocolo::Saludo& s);

// A branch's connection driven by hand, over TLS pinning the test
// certificate: it logs in and announces itself, then the test speaks.
class SesionCruda {
public:
    explicit SesionCruda(const std::string& puerto);
    // Logs in as branch `sucursal` named `nombre` holding `clave` and
    // announces it; the server's first word after that ("ESTATUS" when it
    // serves the branch, "" when the login failed or it closed).
    std::string anuncia(int sucursal, const std::string& nombre, const Secreto& clave);
    TTransport& transporte() { return *transporte_; }
    void cierra() { socket_.cierra(); }

private:
    SocketTcp socket_;
    std::unique_ptr<TTransport> transporte_;
};

// The text of one statement's rows (see Consultas.h) on a company.
std::string en(EmpresaPrueba& e, const std::string& sql);

}  // namespace vx::pruebas
