#pragma once
// "VexlorCliente --configurar": sets a branch up without the wizard, for
// headless installations and the demo. Writes the ERP connection, the
// company, the branch's id and name, where the head-office server is, and
// the fingerprint of its certificate (or TLS off, for a server without it).
#include <string>

#include "core/Bitacora.h"

namespace vx {

struct ConfiguracionSucursal {
    std::string servidorFirebird;  // "host/port" of the Firebird server holding the company
    std::string directorio;        // the ERP's data folder on that server
    std::string empresa;           // the company's name (its file without ".fdb")
    int sucursal = 0;              // this branch's id at head office
    std::string nombreSucursal;
    std::string servidor;          // the head-office server's address
    std::string puerto = "4445";
    std::string segundos;            // between passes; empty keeps the setting
    std::string usuario = "SYSDBA";  // administrator of the company database
    std::string huellaServidor;      // what "VexlorServidor --huella" prints
    bool sinTls = false;
};

// The administrator's password as for the installer; the access password
// of the head-office server from VEXLOR_PASSWORD_ACCESO. 0 when done.
int configuraSucursal(const ConfiguracionSucursal& c, Bitacora& log);

}  // namespace vx
