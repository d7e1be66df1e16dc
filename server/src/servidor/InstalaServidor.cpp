#include "servidor/InstalaServidor.h"

#include "core/Texto.h"
#include "db/Proceso.h"
#include "db/Trdata.h"
#include "db/fb/Sentencia.h"
#include "schema/AltaUsuarioReplica.h"
#include "schema/InstalacionConsola.h"
#include "servidor/CertificadoServidor.h"

namespace vx::servidor {

int instalaServidor(const AjustesServidor& ajustes, const std::string& administrador, Bitacora& log) {
    const int r = esquema::instalaDesdeConsola(
        ajustes.baseDatos, administrador, log,
        [](esquema::InstaladorEstructura& i) {
            i.creaUsuarioDeReplica = false;
            i.sello = "Server_DB";
            i.capturaCompleta = true;
        },
        [&](fb::Database& db) {
            if (mayusculas(ajustes.usuarioBase) != "SYSDBA") esquema::otorgaRolErp(db, ajustes.usuarioBase);
        });
    return r != 0 ? r : preparaCertificado(ajustes, log);
}

int altaSucursal(const AjustesServidor& ajustes, int id, const std::string& nombre, Bitacora& log) {
    if (id <= 0 || recorta(nombre).empty() || nombre.size() > 50) {
        log.Log("<> La sucursal necesita un id mayor que cero y un nombre de hasta 50 caracteres.");
        return 2;
    }
    Trdata dm;
    dm.fbDB.fileName = ajustes.baseDatos;
    dm.fbDB.fijaParametros({"lc_ctype=ISO8859_1", "user_name=" + ajustes.usuarioBase,
                            "password=" + ajustes.passwordBase.valor(), std::string("sql_role_name=") + kRolErp});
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

}  // namespace vx::servidor
