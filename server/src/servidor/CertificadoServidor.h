#pragma once
// The certificate the server presents on the TLS link: made by "--instalar"
// when its file is missing, and the fingerprint each branch pins.
#include <memory>
#include <string>

#include "core/Bitacora.h"
#include "link/tls/ContextoTls.h"
#include "servidor/AjustesServidor.h"

namespace vx::servidor {

// Makes the certificate and its key when the certificate file is missing
// (an existing one is kept, so branches stay pinned); logs the fingerprint.
// 0 when done.
int preparaCertificado(const AjustesServidor& ajustes, Bitacora& log);

// The fingerprint of the configured certificate; throws ErrorTls.
std::string huellaServidor(const AjustesServidor& ajustes);

// The TLS context of the configured certificate and key; throws ErrorTls.
std::shared_ptr<ContextoTls> contextoServidor(const AjustesServidor& ajustes);

}  // namespace vx::servidor
