/*
 * Writes a branch's set-up to two stores. The settings tree receives the server address, port, TLS
 * choice, normalized fingerprint and branch id. The settings file receives the connection, company
 * and access key. The saved access key can also be read back.
 */
#include "app/configuracion/GuardaSucursal.h"

#include <stdexcept>

#include "db/ArchivoAjustes.h"
#include "link/tls/CertificadoTls.h"

namespace vx {
RutaRegistro ajusteCliente(const std::string& dato) { return {"", "Vexlor", "Config_Cliente", dato}; }

void escribeDatosServidor(RegistroEn& registro, const DatosServidor& datos, int sucursal) {
    registro.escribe({"", "", "", "Sucursal"}, std::to_string(sucursal));
    registro.escribe(ajusteCliente("servidor"), datos.servidor);
    registro.escribe(ajusteCliente("puerto"), datos.puerto);
    registro.escribe(ajusteCliente("Vexlor_password"), "");
    registro.escribe(ajusteCliente("tls"), datos.sinTls ? "N" : "S");
    // The fingerprint is normalized before it is stored, so differently typed forms of one
    // fingerprint are saved the same way.
    registro.escribe(ajusteCliente("huella_servidor"), normalizaHuella(datos.huella));
}

Secreto claveAccesoGuardada() {
    ArchivoAjustes ini;
    ini.lee();
    try {
        return ini.claveAcceso();
    } catch (const std::invalid_argument&) {
        return Secreto();
    }
}

void escribeArchivoSucursal(const std::string& conexion, const std::string& empresa, const Secreto& clave) {
    ArchivoAjustes ini;
    ini.lee();
    ini.fija("vexlor_cliente", "conexion", conexion);
    ini.fija("vexlor_cliente", "empresa", empresa);
    ini.fijaClaveAcceso(clave);
    // Nothing reaches the file until `escribe`, so all three values are saved together in one
    // write.
    ini.escribe();
}

}  // namespace vx
