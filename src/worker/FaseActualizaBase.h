#pragma once
// "upddb": the structure upgrade the server orders. The server sends the
// database administrator's password under the program's cipher; the upgrade
// runs on a connection of its own as the administrator, and its progress
// goes to the log and to the server.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Bitacora.h"
#include "core/Secreto.h"

namespace vx {

class TTransport;

namespace fb {
class Database;
}

// Upgrades the structure of the database `admin` is connected to as its
// administrator; progress texts go to `avance`. True when it completed.
using ActualizaEstructura =
    std::function<bool(fb::Database& admin, const Secreto& password, std::function<void(const std::string&)> avance)>;

// The administrator's password of a server's order (the first parameter,
// under the program's cipher); empty when there is none or it does not read.
Secreto descifraPassword(const std::vector<std::string>& prm);

// Connects `db` to `ruta` as the administrator; false (with the reason in
// `error` when it is not a refused login) when the server refuses it.
bool conectaAdministrador(fb::Database& db, const std::string& ruta, const std::string& administrador,
                          const Secreto& password, std::string& error);

// The check of a server's order that needs the administrator: connects
// `admin`; when the server refuses the login, answers "nosys", logs why and
// returns false.
bool administradorAceptado(TTransport& transporte, Bitacora* log, fb::Database& admin, const std::string& ruta,
                           const std::string& administrador, const Secreto& password);

// The structure installer's upgrade.
bool actualizaEstructura(fb::Database& admin, const Secreto& password, std::function<void(const std::string&)> avance);

class FaseActualizaBase {
public:
    FaseActualizaBase(TTransport& transporte, Bitacora* log, ActualizaEstructura actualiza = actualizaEstructura);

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
    ActualizaEstructura actualiza_;
    std::optional<std::string> finConexion_;
};

}  // namespace vx
