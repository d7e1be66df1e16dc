/*
 * Builds a head office for a test branch. It registers branch 1 in its own database, starts the
 * server from test settings with the shared access password, and points the branch's settings at
 * that server. The destructor stops the server.
 */
#include "OficinaPrueba.h"

#include "db/ContrasenaServidor.h"
#include "support/AjustesServidorPrueba.h"
#include "support/CertificadoPrueba.h"
#include "support/Consultas.h"

namespace vx::pruebas {
OficinaPrueba::OficinaPrueba(SucursalPrueba& sucursal) {
    ejecuta(oficina_.db(), "insert into orb_sync_sucursales (sucursal_id, nombre, estatus) values (1, 'Matriz', 'A')");
    servidor_ = std::make_unique<servidor::ServidorVexlor>(ajustesServidorPrueba(oficina_.ruta(), kAcceso), log_);
    servidor_->inicia();
    sucursal.ajuste("servidor", "127.0.0.1");
    sucursal.ajuste("puerto", std::to_string(servidor_->puerto()));
    // The branch stores the password in ciphered form, not as the plain kAcceso.
    sucursal.ajuste("Vexlor_password", CifraContrasena(Secreto(kAcceso)));
    sucursal.ajuste("huella_servidor", certificadoPrueba().huella);
}

OficinaPrueba::~OficinaPrueba() { servidor_->detiene(); }

}  // namespace vx::pruebas
