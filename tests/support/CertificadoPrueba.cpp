/*
 * Makes the test certificate and key once per process on first call and derives a server TLS
 * context from them; EnlacePrueba swaps the process-wide client settings and restores the saved
 * ones when destroyed.
 */
#include "support/CertificadoPrueba.h"

#include "link/tls/CertificadoTls.h"
#include "support/ServidorPruebas.h"

namespace vx::pruebas {

const CertificadoPrueba& certificadoPrueba() {
    // Constructed first, so the folder exists before the certificate is written into it.
    static const CarpetaTemporal carpeta;
    static const CertificadoPrueba c = [] {
        CertificadoPrueba r{carpeta.ruta() / "servidor.crt", carpeta.ruta() / "servidor.key", {}};
        r.huella = generaCertificado(r.certificado, r.clave, "Vexlor pruebas");
        return r;
    }();
    return c;
}

std::shared_ptr<ContextoTls> contextoServidorPrueba() {
    const auto& c = certificadoPrueba();
    return ContextoTls::servidor(c.certificado, c.clave);
}

EnlacePrueba::EnlacePrueba(bool tls) : anterior_(ConfigCliente()) {
    TConfigCliente c = anterior_;
    c.tls = tls;
    c.huellaServidor = tls ? certificadoPrueba().huella : "";
    fijaConfigCliente(c);
}

EnlacePrueba::~EnlacePrueba() { fijaConfigCliente(anterior_); }

}  // namespace vx::pruebas
