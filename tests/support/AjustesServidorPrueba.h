#pragma once
// The server program's settings for a test: loopback on a free port, head
// office's database as the test server's administrator, no wait for the
// queue's watermark, the test certificate.
#include <string>

#include "servidor/AjustesServidor.h"
#include "support/CertificadoPrueba.h"
#include "schema/VerificaBase.h"
#include "support/Consultas.h"
#include "support/ServidorPruebas.h"

namespace vx::pruebas {

inline servidor::AjustesServidor ajustesServidorPrueba(const std::string& baseDatos, const std::string& acceso) {
    const auto& s = ServidorPruebas::actual();
    servidor::AjustesServidor a;
    a.direccion = "127.0.0.1";
    a.puerto = "0";
    a.baseDatos = baseDatos;
    a.usuarioBase = s.usuario;
    a.passwordBase = Secreto(s.password);
    a.passwordAcceso = Secreto(acceso);
    a.segundosMarcaSegura = 0;
    // Tests make many logins from loopback, some failing on purpose: the
    // back-off after failed logins applies only where a test sets it.
    a.freno.base = std::chrono::milliseconds(0);
    a.certificado = certificadoPrueba().certificado.string();
    a.claveCertificado = certificadoPrueba().clave.string();
    return a;
}

// Stamps a test company as head office's database of this version, as the
// server's installer does.
inline void estampaOficina(fb::Database& db) {
    ejecuta(db, std::string("insert into orb_registro (nombre, tipo, padre_id, valor) values ('Server_DB', 'V', 0, '") +
                    esquema::kVersionEstructura + "')");
}

}  // namespace vx::pruebas
