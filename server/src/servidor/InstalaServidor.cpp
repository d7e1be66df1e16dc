#include "servidor/InstalaServidor.h"

#include "core/Texto.h"
#include "db/Proceso.h"
#include "db/Trdata.h"
#include "db/fb/Sentencia.h"
#include "engine/TorbSQL.h"
#include "schema/AltaUsuarioReplica.h"
#include "schema/InstalacionConsola.h"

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

int altaSucursal(const AjustesServidor& ajustes, int id, const std::string& nombre, Bitacora& log) {
    if (id <= 0 || recorta(nombre).empty() || nombre.size() > 50) {
        log.Log("<> La sucursal necesita un id mayor que cero y un nombre de hasta 50 caracteres.");
        return 2;
    }
    Trdata dm;
    dm.fbDB.fileName = ajustes.baseDatos;
    dm.fbDB.fijaParametros(ajustes.parametrosBase());
    try {
        dm.fbDB.connect();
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

int reiniciaMarcas(const AjustesServidor& ajustes, int sucursal, const std::string& tabla, Bitacora& log) {
    if (sucursal <= 0) {
        log.Log("<> Indique el id de la sucursal (mayor que cero).");
        return 2;
    }
    Trdata dm;
    dm.fbDB.fileName = ajustes.baseDatos;
    dm.fbDB.fijaParametros(ajustes.parametrosBase());
    try {
        dm.fbDB.connect();
        TorbSQL sql(dm.fbDB, nullptr, nullptr, nullptr);
        sql.fThisLog = &log;
        return sql.reiniciaMarcas(sucursal, tabla) < 0 ? 2 : 0;
    } catch (const std::exception& e) {
        log.Log("<> No fue posible reiniciar las marcas: " + std::string(e.what()));
        return 1;
    }
}

}  // namespace vx::servidor
