/*
 * Runs the server's database structure upgrade. The password is deciphered from the first
 * parameter, and a separate connection is opened as the administrator. The upgrade then runs
 * through the injected ActualizaEstructura, with its progress routed through progreso. A refused
 * login answers "nosys" and stops before any upgrade. The first progress text starting with "exe:"
 * is kept as the connection's final message and returned by ejecuta, instead of being logged or
 * sent.
 */
#include "worker/FaseActualizaBase.h"

#include <stdexcept>

#include "core/Texto.h"
#include "db/CifraPrograma.h"
#include "db/Util.h"
#include "db/fb/Conexion.h"
#include "db/fb/Error.h"
#include "link/Transport.h"
#include "schema/Instalador.h"

namespace vx {

Secreto descifraPassword(const std::vector<std::string>& prm) {
    // No parameters means no password, which conectaAdministrador turns into a failure without
    // trying to connect.
    if (prm.empty()) return {};
    try {
        return DescifraPrograma(prm.front());
    } catch (const std::invalid_argument&) {
        // Only an unreadable cipher text is absorbed here; any other exception from the decipherer
        // reaches the caller.
        return {};
    }
}

bool conectaAdministrador(fb::Database& db, const std::string& ruta, const std::string& administrador,
                          const Secreto& password, std::string& error) {
    // An empty password fails before db is touched and leaves `error` empty, so the caller logs
    // only its generic line.
    if (password.vacio()) return false;
    db.fileName = ruta;
    std::vector<std::string> parametros{"lc_ctype=ISO8859_1", "user_name=" + administrador};
    parametros.push_back("password=" + password.valor());
    db.fijaParametros(std::move(parametros));
    try {
        db.connect();
        return true;
    } catch (const fb::Error& e) {
        // A refused login needs no more words; anything else is worth knowing.
        if (!e.tiene(fb::codigo::kLogin)) error = TraduceError(e.what());
        return false;
    }
}

bool administradorAceptado(TTransport& transporte, Bitacora* log, fb::Database& admin, const std::string& ruta,
                           const std::string& administrador, const Secreto& password) {
    std::string error;
    if (conectaAdministrador(admin, ruta, administrador, password, error)) return true;
    // Sent on every failure: a refused login, an empty password, or a connection that failed for
    // another reason.
    transporte.enviaStr("nosys");
    registra(log, "<> La contraseña del SYSDBA es incorrecta.");
    if (!error.empty()) registra(log, "  " + error);
    registra(log, "");
    return false;
}

bool actualizaEstructura(fb::Database& admin, const Secreto& password, std::function<void(const std::string&)> avance) {
    esquema::InstaladorEstructura instalador(admin);
    instalador.CPass = password;
    instalador.rLog = std::move(avance);
    return instalador.actualizaDB();
}

FaseActualizaBase::FaseActualizaBase(TTransport& transporte, Bitacora* log, ActualizaEstructura actualiza)
    : tsp_(transporte), log_(log), actualiza_(std::move(actualiza)) {}

void FaseActualizaBase::Log(const std::string& texto) { registra(log_, texto); }

std::optional<std::string> FaseActualizaBase::ejecuta(const std::vector<std::string>& prm, const std::string& ruta,
                                                      const std::string& administrador) {
    Log("");
    Log("Se va a actualizar la base de datos.");
    const Secreto password = descifraPassword(prm);
    // Closed on every path when it goes.
    fb::Database admin;
    if (!administradorAceptado(tsp_, log_, admin, ruta, administrador, password)) return std::nullopt;
    const bool completa = actualiza_(admin, password, [this](const std::string& texto) { progreso(texto); });
    // The summary also goes through progreso, so after an "exe:" text it is only logged, never
    // sent.
    progreso(completa ? "Se actualizó la base de datos." : "<> No se completó la actualización de la base de datos.");
    return finConexion_;
}

// A progress text of the upgrade: logged and sent to the server, unless it
// ends the connection ("exe:"), which only becomes the final message.
void FaseActualizaBase::progreso(const std::string& texto) {
    if (!finConexion_ && empiezaCon(texto, "exe:")) {
        finConexion_ = texto;
        return;
    }
    Log(texto);
    if (!finConexion_) tsp_.enviaMsg(texto, false);
}

}  // namespace vx
