#include "worker/FaseActualizaPrograma.h"

#include "db/fb/Conexion.h"
#include "link/Transport.h"
#include "worker/FaseActualizaBase.h"

namespace vx {

FaseActualizaPrograma::FaseActualizaPrograma(TTransport& transporte, Bitacora* log, Parametros parametros)
    : tsp_(transporte), log_(log), parametros_(std::move(parametros)) {}

std::optional<std::string> FaseActualizaPrograma::ejecuta(const std::vector<std::string>& prm, const std::string& ruta,
                                                          const std::string& administrador,
                                                          const std::function<void()>& cierraConexion) {
    registra(log_, "");
    registra(log_, "Se va a actualizar la versión de Vexlor.");
    if (!ordenAceptada(prm, ruta, administrador)) return std::nullopt;
    TActualizar actualizar(parametros_(), [this](const std::string& texto) { progreso(texto); });
    std::optional<std::string> comando;
    if (actualizar.BuscaActualizacion()) {
        conectado_ = false;
        cierraConexion();
        if (actualizar.Actualiza()) comando = actualizar.comandoReinicio();
    }
    registra(log_, "");
    return comando;
}

// The administrator's login proves the order; the connection and the
// password go as soon as it is made.
bool FaseActualizaPrograma::ordenAceptada(const std::vector<std::string>& prm, const std::string& ruta,
                                          const std::string& administrador) {
    const Secreto password = descifraPassword(prm);
    fb::Database admin;
    return administradorAceptado(tsp_, log_, admin, ruta, administrador, password);
}

// Progress goes to the log, and to the server while the link is up.
void FaseActualizaPrograma::progreso(const std::string& texto) {
    registra(log_, texto);
    if (conectado_) tsp_.enviaMsg(texto, false);
}

}  // namespace vx
