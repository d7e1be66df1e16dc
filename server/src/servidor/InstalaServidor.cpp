#include "servidor/InstalaServidor.h"

#include "core/Texto.h"
#include "db/Proceso.h"
#include "db/Trdata.h"
#include "db/fb/Sentencia.h"
#include "schema/AltaUsuarioReplica.h"
#include "schema/InstalacionConsola.h"
#include "schema/VerificaBase.h"

namespace vx::servidor {

int instalaServidor(const AjustesServidor& ajustes, const std::string& administrador, Bitacora& log) {
    return esquema::instalaDesdeConsola(
        ajustes.baseDatos, administrador, log,
        [](esquema::InstaladorEstructura& i) {
            i.creaUsuarioDeReplica = false;
            i.sello = "Server_DB";
            i.capturaCompleta = true;
        },
        [&](fb::Database& db) {
            if (mayusculas(ajustes.usuarioBase) != "SYSDBA") esquema::otorgaRolErp(db, ajustes.usuarioBase);
        });
}

namespace {

void conectaBaseServidor(const AjustesServidor& ajustes, fb::Database& db) {
    db.fileName = ajustes.baseDatos;
    db.fijaParametros({"lc_ctype=ISO8859_1", "user_name=" + ajustes.usuarioBase,
                       "password=" + ajustes.passwordBase.valor(), std::string("sql_role_name=") + kRolErp});
    db.connect();
}

}  // namespace

bool baseServidorLista(const AjustesServidor& ajustes, std::string& mensaje) {
    try {
        fb::Database db;
        conectaBaseServidor(ajustes, db);
        return esquema::VerificaBaseServidor(db, mensaje) == 0;
    } catch (const fb::Error& e) {
        mensaje = "No fue posible abrir la base de datos de la oficina central " + ajustes.baseDatos + ": " + e.what();
        return false;
    }
}

int altaSucursal(const AjustesServidor& ajustes, int id, const std::string& nombre, Bitacora& log) {
    if (id <= 0 || recorta(nombre).empty() || nombre.size() > 50) {
        log.Log("<> La sucursal necesita un id mayor que cero y un nombre de hasta 50 caracteres.");
        return 2;
    }
    if (std::string mensaje; !baseServidorLista(ajustes, mensaje)) {
        log.Log("<> " + mensaje);
        return 1;
    }
    Trdata dm;
    try {
        conectaBaseServidor(ajustes, dm.fbDB);
        dm.TranUPD.start();
        fb::Statement q(dm.TranUPD, "qAlta");
        q.setSQL({"update or insert into orb_sync_sucursales (sucursal_id, nombre, estatus)",
                  "values (:id, :nombre, 'A')", "matching (sucursal_id)"});
        q.param("id").setInt(id);
        q.param("nombre").setString(recorta(nombre));
        q.exec();
        q.close();
        dm.TranUPD.commit();
    } catch (const std::exception& e) {
        log.Log("<> No fue posible registrar la sucursal: " + std::string(e.what()));
        return 1;
    }
    log.Log("Sucursal " + std::to_string(id) + " " + recorta(nombre) + " registrada en el servidor.");
    return 0;
}

}  // namespace vx::servidor
