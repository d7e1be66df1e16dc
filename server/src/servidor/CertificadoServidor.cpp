#include "servidor/CertificadoServidor.h"

#include "link/tls/CertificadoTls.h"
#include "link/tls/ContextoTls.h"

namespace vx::servidor {

int preparaCertificado(const AjustesServidor& ajustes, Bitacora& log) {
    const auto certificado = ajustes.rutaCertificado();
    try {
        std::error_code ec;
        std::string huella;
        if (std::filesystem::exists(certificado, ec)) {
            huella = huellaArchivo(certificado);
            log.Log("Se conserva el certificado del servidor " + certificado.string());
        } else {
            huella = generaCertificado(certificado, ajustes.rutaClave(), "VexlorServidor");
            log.Log("Certificado del servidor creado en " + certificado.string());
        }
        log.Log("Huella del certificado (configúrela en cada sucursal con --huella-servidor): " + huella);
    } catch (const ErrorTls& e) {
        log.Log("<> No fue posible preparar el certificado del servidor: " + std::string(e.what()));
        return 1;
    }
    if (!ajustes.tls) log.Log("<> TLS está apagado en la configuración: el enlace con las sucursales no se cifra.");
    return 0;
}

std::string huellaServidor(const AjustesServidor& ajustes) { return huellaArchivo(ajustes.rutaCertificado()); }

}  // namespace vx::servidor
