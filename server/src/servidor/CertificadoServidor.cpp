/*
 * Prepares and uses the server's TLS certificate. preparaCertificado keeps an existing certificate
 * or generates one together with its key, and it logs the fingerprint the branches must configure.
 * huellaServidor and contextoServidor read those files and rethrow ErrorTls with a hint to run
 * --instalar.
 */
#include "servidor/CertificadoServidor.h"

#include "link/tls/CertificadoTls.h"
#include "link/tls/ContextoTls.h"

namespace vx::servidor {

int preparaCertificado(const AjustesServidor& ajustes, Bitacora& log) {
    const auto certificado = ajustes.rutaCertificado();
    try {
        std::error_code ec;
        std::string huella;
        // If the existence check itself fails, exists returns false with ec set, and a new
        // certificate is generated.
        if (std::filesystem::exists(certificado, ec)) {
            huella = huellaArchivo(certificado);
            log.Log("Se conserva el certificado del servidor " + certificado.string());
        } else {
            // The certificate and its key are written together, and the new fingerprint is
            // returned.
            huella = generaCertificado(certificado, ajustes.rutaClave(), "VexlorServidor");
            log.Log("Certificado del servidor creado en " + certificado.string());
        }
        log.Log("Huella del certificado (configúrela en cada sucursal con --huella-servidor): " + huella);
    } catch (const ErrorTls& e) {
        log.Log("<> No fue posible preparar el certificado del servidor: " + std::string(e.what()));
        // Only ErrorTls becomes exit code 1; other exceptions propagate to the caller.
        return 1;
    }
    // The certificate is prepared even with TLS off; the setting only adds this warning.
    if (!ajustes.tls) log.Log("<> TLS está apagado en la configuración: el enlace con las sucursales no se cifra.");
    return 0;
}

namespace {

// What the administrator can do about a certificate that cannot be used.
template <typename F>
auto conSugerencia(F&& f) {
    try {
        return f();
    } catch (const ErrorTls& e) {
        // The hint is appended while the error stays an ErrorTls, so callers that catch that type
        // still catch it.
        throw ErrorTls(std::string(e.what()) + " (VexlorServidor --instalar crea el certificado)");
    }
}

}  // namespace

std::string huellaServidor(const AjustesServidor& ajustes) {
    return conSugerencia([&] { return huellaArchivo(ajustes.rutaCertificado()); });
}

std::shared_ptr<ContextoTls> contextoServidor(const AjustesServidor& ajustes) {
    return conSugerencia([&] { return ContextoTls::servidor(ajustes.rutaCertificado(), ajustes.rutaClave()); });
}

}  // namespace vx::servidor
