#pragma once
// The configuration wizard's question to head office: after the handshake
// (with the branch id already configured, or 0 for the shared password) it
// asks for the server's data ("DATOSEMP") and its branches ("SYNCSS"), and
// ends with "FIN". A server older than 4.12.1.3 is refused.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/configuracion/GuardaSucursal.h"
#include "engine/configuracion/PlanSucursales.h"

namespace vx {

struct RespuestaServidor {
    std::vector<std::string> datosEmpresa;  // server version, its database
    std::vector<configuracion::SucursalServidor> sucursales;
};

// Connects with the time-out `espera`; none with `error` set when the
// connection, the login or the exchange failed.
std::optional<RespuestaServidor> consultaSucursales(const DatosServidor& servidor, const Secreto& clave,
                                                   int sucursal, std::string& error,
                                                   std::chrono::milliseconds espera = std::chrono::milliseconds(180000));

}  // namespace vx
