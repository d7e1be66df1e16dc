/*
 * Runs the console structure installer for a company. It first loads the replication user's name
 * and password from the settings file and registers them, then passes the caller's two options
 * into the installer before it starts.
 */
#include "app/Instalar.h"

#include "db/ArchivoAjustes.h"
#include "db/Proceso.h"
#include "schema/InstalacionConsola.h"

namespace vx {

int instalaEstructura(const std::string& empresa, const std::string& usuario, const OpcionesInstalacion& opciones,
                      Bitacora& log) {
    ArchivoAjustes ini;
    ini.lee();
    fijaUsuarioReplica({ini.usuarioReplica(), ini.passwordReplica()});
    return esquema::instalaDesdeConsola(empresa, usuario, log, [&opciones](esquema::InstaladorEstructura& i) {
        i.capturaCompleta = opciones.capturaCompleta;
        i.nuevaContrasenaReplica = opciones.nuevaContrasenaReplica;
    });
}

}  // namespace vx
