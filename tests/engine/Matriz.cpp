/*
 * Runs a head office for the apply tests on a thread of its own, joined to the branch end by a
 * loopback pair of transports. The test writes commands on `sucursal()`, and `atiende` reads them
 * on the server end, records each one under `candado_`, and has the engine answer the data
 * requests by pointing its `eTsp` at that end. `termina` sends "FIN" down the link to stop the
 * loop; the loop then rolls back and unhooks the engine. `extrae` does one extraction through a
 * pair of its own and reads the rows back as the branch would.
 */
#include "engine/Matriz.h"

#include <chrono>

namespace vx::pruebas {

using namespace std::chrono_literals;

Matriz::Matriz(MotorPrueba& motor) : m_(motor) {
    sucursal_.fThisLog = &m_.log;
    servidor_.fThisLog = &m_.log;
    // Twenty seconds of receive timeout on both ends, so a test that goes silent fails instead of
    // hanging.
    sucursal_.tiempos.recepcion = 20s;
    servidor_.tiempos.recepcion = 20s;
}

Matriz::~Matriz() { termina(); }

void Matriz::inicia() {
    // Assigning onto a joinable `std::thread` calls `std::terminate`, so any earlier loop is
    // stopped and joined first.
    termina();
    hilo_ = std::thread([this] { atiende(); });
}

void Matriz::termina() {
    if (!hilo_.joinable()) return;
    // The loop breaks on "FIN", which lets `join` return; without it `join` would wait until the
    // receive timeout.
    sucursal_.enviaStr("FIN");
    hilo_.join();
}

void Matriz::atiende() {
    // For the life of the loop, the engine writes its answers to the server end of this link.
    m_.sql->eTsp = &servidor_;
    for (;;) {
        const std::string palabra = servidor_.leeString();
        // An empty word ends the loop just as "FIN" does.
        if (palabra.empty() || palabra == "FIN") break;
        // Keep-alives are neither recorded nor answered, and they carry no parameter list to read.
        if (palabra == "PING") continue;
        const auto prm = servidor_.leeListaParams();
        {
            std::lock_guard l(candado_);
            // Every other command is recorded before it is answered, including "MAX", which gets
            // no answer here.
            ordenes_.push_back({palabra, prm});
        }
        if (palabra == "ENVIA") m_.sql->EnviaCatalogo(kSucursalPrueba, prm);
        else if (palabra == "ARTICULO") m_.sql->enviaArticulo(kSucursalPrueba, prm.empty() ? "" : prm.front());
        else if (palabra == "CLIENTE") m_.sql->enviaCliente(kSucursalPrueba, prm.empty() ? "" : prm.front());
    }
    // Ends the engine transaction the answers used and unhooks the link, so the engine no longer
    // writes to it.
    m_.sql->TRollback();
    m_.sql->eTsp = nullptr;
}

std::vector<Matriz::Orden> Matriz::ordenes() const {
    // A copy is taken under the lock because the thread may still be appending.
    std::lock_guard l(candado_);
    return ordenes_;
}

std::vector<long long> Matriz::maximos(int tabla) const {
    std::vector<long long> r;
    for (const auto& o : ordenes())
        if (o.palabra == "MAX" && o.prm.size() >= 3 && o.prm[1] == std::to_string(tabla)) r.push_back(std::stoll(o.prm[2]));
    return r;
}

std::unique_ptr<TablaMemoria> extrae(MotorPrueba& m, const std::vector<std::string>& prm) {
    ParConexion par;
    TTransport envia(*par.servidor), recibe(par.cliente);
    envia.fThisLog = recibe.fThisLog = &m.log;
    recibe.tiempos.recepcion = 20s;
    // The previous hook is saved and restored, so a running `Matriz` keeps its link after an
    // extraction.
    TTransport* anterior = m.sql->eTsp;
    m.sql->eTsp = &envia;
    m.sql->EnviaCatalogo(kSucursalPrueba, prm);
    m.sql->eTsp = anterior;
    m.sql->TRollback();
    // The table name is the second parameter; `at` throws `std::out_of_range` when there are fewer
    // than two.
    auto datos = std::make_unique<TablaMemoria>(prm.at(1));
    recibe.recibeDataSet(*datos, true, false);
    return datos;
}

}  // namespace vx::pruebas
