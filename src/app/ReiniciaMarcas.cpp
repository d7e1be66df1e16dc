/*
 * Clears the marks acknowledged to this branch. It loads the configured paths, registers the
 * replication user and company path, and opens the database. It then reads the root "Sucursal"
 * setting as the branch id and asks the SQL layer to reset the marks for `tabla`. Configuration
 * problems return 2, a failed connection or any exception returns 1, and success returns 0.
 */
#include "app/ReiniciaMarcas.h"

#include "core/Texto.h"
#include "db/ArchivoAjustes.h"
#include "db/Conexiones.h"
#include "db/Proceso.h"
#include "db/Trdata.h"
#include "engine/TorbSQL.h"

namespace vx {

int reiniciaMarcasSucursal(const std::string& tabla, Bitacora& log) {
    ArchivoAjustes ini;
    std::string error;
    const auto rutas = rutasConfiguradas(ini, error);
    if (!rutas) {
        log.Log("<> La sucursal no está configurada" + (error.empty() ? std::string(".") : ": " + error));
        return 2;
    }
    fijaUsuarioReplica({ini.usuarioReplica(), ini.passwordReplica()});
    fijaRutaEmpresa(rutas->empresa);
    Trdata dm;
    std::string msg;
    if (!TorbSQL::Conectar(dm.fbDB, msg, false, false)) {
        log.Log("<> No fue posible abrir la base de datos: " + msg);
        return 1;
    }
    try {
        TorbSQL sql(dm.fbDB, nullptr, nullptr, nullptr);
        sql.fThisLog = &log;
        std::string sucursal;
        sql.Registro("", "", "", "Sucursal", sucursal, true);
        long long id = 0;
        if (!esEntero(recorta(sucursal), id)) {
            log.Log("<> Debe configurar una sucursal principal para esta base de datos.");
            return 2;
        }
        // A negative result from `reiniciaMarcas` is reported as 2, like a configuration problem.
        return sql.reiniciaMarcas(static_cast<int>(id), tabla) < 0 ? 2 : 0;
    } catch (const std::exception& e) {
        log.Log("<> No fue posible reiniciar las marcas: " + std::string(e.what()));
        return 1;
    }
}

}  // namespace vx
