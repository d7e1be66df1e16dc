#pragma once
// "upddb": the structure upgrade the server orders. The server sends the
// database administrator's password under the program's cipher; the upgrade
// runs on a connection of its own as the administrator, and its progress
// goes to the log and to the server.
#include <optional>
#include <string>
#include <vector>

#include "core/Bitacora.h"

namespace vx {

class TTransport;

class FaseActualizaBase {
public:
    FaseActualizaBase(TTransport& transporte, Bitacora* log);

    // Upgrades the database `ruta` as `administrador`; `prm` is the server's
    // parameter block (its first line the enciphered password). Returns the
    // final message of the connection when a progress text ("exe:") ended it.
    std::optional<std::string> ejecuta(const std::vector<std::string>& prm, const std::string& ruta,
                                       const std::string& administrador);

private:
    void progreso(const std::string& texto);
    void Log(const std::string& texto);

    TTransport& tsp_;
    Bitacora* log_;
    std::optional<std::string> finConexion_;
};

}  // namespace vx
