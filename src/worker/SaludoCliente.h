#pragma once
// The branch's side of the opening handshake (see link/Protocolo.h):
// greeting, the server's challenge, both proofs. The replication worker and
// the configuration wizard open their connections with it.
#include <chrono>
#include <optional>
#include <string>

#include "core/Secreto.h"
#include "link/Protocolo.h"
#include "link/Transport.h"

namespace vx {

struct ResultadoSaludo {
    bool aceptado = false;
    protocolo::Saludo saludo;  // both sides' values, for the announcement's proof
    std::string rechazo;       // the server's text (or "Error") when refused
};

// Greets as branch `sucursal` (0: head office checks its shared password)
// with `clave`. While the server has not proved itself its answers are held
// to `LimitesTransporte::previos()`; once it has, the usual limits apply.
ResultadoSaludo saludaServidor(TTransport& t, const Secreto& clave, int sucursal,
                               std::chrono::system_clock::time_point ahora);

}  // namespace vx
