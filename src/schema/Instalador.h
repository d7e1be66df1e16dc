#pragma once
// The structure installer: creates and upgrades the replication structure of
// a company database in fifteen logged steps, and stamps the structure
// version only after a complete run, so an interrupted upgrade runs again in
// full next time. Every step is safe to repeat. It refuses, before changing
// anything, head office's database for a branch's structure and a structure
// newer than its own.
#include <functional>
#include <string>

#include "core/Secreto.h"
#include "db/fb/Conexion.h"
#include "db/Proceso.h"
#include "db/fb/Error.h"
#include "schema/AltaUsuarioReplica.h"

namespace vx::esquema {

class InstaladorEstructura {
public:
    // `db`: the company database, connected as its administrator (SYSDBA).
    explicit InstaladorEstructura(fb::Database& db);

    // The administrator's password (to create the replication user).
    Secreto CPass;
    // Where progress lines go.
    std::function<void(const std::string&)> rLog;
    // "Go on": cleared by any step that must stop the upgrade.
    bool Continua = true;
    // Head office works its database as its own user: it needs no
    // replication user, and stamps itself as the server's database.
    bool creaUsuarioDeReplica = true;
    std::string sello = "Cliente_DB";
    // Every capture trigger active, for a database whose replication tree
    // was never chosen (a new head office, a demo).
    bool capturaCompleta = false;
    // Give the replication user a new password even when it already exists
    // on the database server (other companies there then need it too).
    bool nuevaContrasenaReplica = false;

    // The replication user could not be created: the upgrade went on, and
    // the user can be created by hand ("Usuario Vexlor").
    bool faltaUsuario = false;

    // Why the last run refused the database before changing anything.
    enum class Rechazo { Ninguno, BaseDeServidor, EstructuraMasNueva };
    Rechazo rechazo = Rechazo::Ninguno;

    // Runs the upgrade; true when it completed (and the stamp was written).
    bool actualizaDB();

private:
    void log(const std::string& texto);
    Rechazo revisaDestino();
    Rechazo revisaSellos();
    void creaTablas();
    void actualizaSucursales();
    void creaIndices();
    void creaProcedimientos();
    void procedimientoCxC();
    void insertaGuardas();
    void generaPermisos();
    void creaDisparadores();
    void numeraCola();
    void quitaDatosAdicionalesDuplicados();
    void insertaDatos();
    void creaUsuario();
    void estampaVersion();
    // Runs an embedded script: an existing object is skipped; a lock stops the
    // upgrade with the objects-in-use report; any other failure is logged and
    // the script goes on.
    void guion(std::string_view nombre);
    void guion(std::string_view nombre, std::string_view texto);
    void bloqueado(const std::string& sentencia, const fb::Error& e);

    fb::Database& db_;
};

}  // namespace vx::esquema
