#pragma once
// What a branch's set-up writes, shared by the configuration wizard and
// "VexlorCliente --configurar": where head office is and how the link is
// proved (settings tree), which branch this database is, and the settings
// file (ERP connection, company, access key).
#include <string>

#include "core/Secreto.h"
#include "db/Registro.h"

namespace vx {

struct DatosServidor {
    std::string servidor;
    std::string puerto = "4445";
    std::string huella;  // the server certificate's fingerprint
    bool sinTls = false;
};

// Writes servidor, puerto, tls and huella_servidor under
// "Vexlor"/"Config_Cliente" and the root "Sucursal"; the database copy of
// the access password is emptied (the key lives only in the settings file).
void escribeDatosServidor(RegistroEn& registro, const DatosServidor& datos, int sucursal);

// A key of "Vexlor"/"Config_Cliente".
RutaRegistro ajusteCliente(const std::string& dato);

// The access key of the settings file; empty when it has none or it does not read.
Secreto claveAccesoGuardada();

// The settings file: [vexlor_cliente] conexion and empresa, and the access key.
void escribeArchivoSucursal(const std::string& conexion, const std::string& empresa, const Secreto& clave);

}  // namespace vx
