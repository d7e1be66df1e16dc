#include "app/Instalar.h"

#include "db/ArchivoAjustes.h"
#include "db/Proceso.h"
#include "schema/InstalacionConsola.h"

namespace vx {

int instalaEstructura(const std::string& empresa, const std::string& usuario, bool capturaCompleta, Bitacora& log) {
    ArchivoAjustes ini;
    ini.lee();
    fijaUsuarioReplica({ini.usuarioReplica(), ini.passwordReplica()});
    return esquema::instalaDesdeConsola(empresa, usuario, log, [capturaCompleta](esquema::InstaladorEstructura& i) {
        i.capturaCompleta = capturaCompleta;
    });
}

}  // namespace vx
