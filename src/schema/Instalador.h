#pragma once
// The structure installer: creates and upgrades the replication structure of
// a company database in fifteen logged steps, and stamps the structure
// version only after a complete run, so an interrupted upgrade runs again in
// full next time. Every step is safe to repeat.
#include <functional>
#include <string>

#include "core/Secreto.h"
#include "db/fb/Conexion.h"
#include "db/fb/Error.h"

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

    // Runs the upgrade; true when it completed (and the stamp was written).
    bool actualizaDB();

private:
    void log(const std::string& texto);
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
    void bloqueado(const std::string& sentencia, const fb::Error& e);

    fb::Database& db_;
};

}  // namespace vx::esquema
