#pragma once
// "updsis": the program update the server orders. The order proves itself
// with the database administrator's password (checked by a login, then
// wiped: never logged or written); it can only ask for an update. What is
// looked for, where and whose signature counts come from this branch's own
// settings, never from the server.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "actualizacion/Actualizar.h"
#include "core/Bitacora.h"

namespace vx {

class TTransport;

class FaseActualizaPrograma {
public:
    using Parametros = std::function<ParametrosActualizacion()>;

    FaseActualizaPrograma(TTransport& transporte, Bitacora* log, Parametros parametros);

    // Checks the order (`prm`, its first line the enciphered password) against
    // the database `ruta`; when a newer build exists, `cierraConexion` ends
    // the link and the build is downloaded and verified. Returns the command
    // that starts the restart helper once the build is ready.
    std::optional<std::string> ejecuta(const std::vector<std::string>& prm, const std::string& ruta,
                                       const std::string& administrador, const std::function<void()>& cierraConexion);

private:
    bool ordenAceptada(const std::vector<std::string>& prm, const std::string& ruta, const std::string& administrador);
    void progreso(const std::string& texto);

    TTransport& tsp_;
    Bitacora* log_;
    Parametros parametros_;
    bool conectado_ = true;
};

}  // namespace vx
