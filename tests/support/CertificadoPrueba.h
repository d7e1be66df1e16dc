#pragma once
// The certificate every test server presents: made once per test program in
// a temporary folder, with the fingerprint the test branches pin.
#include <filesystem>
#include <memory>
#include <string>

#include "db/ConfigCliente.h"
#include "link/tls/ContextoTls.h"

namespace vx::pruebas {

struct CertificadoPrueba {
    std::filesystem::path certificado;
    std::filesystem::path clave;
    std::string huella;
};

const CertificadoPrueba& certificadoPrueba();
std::shared_ptr<ContextoTls> contextoServidorPrueba();

// While it lives, the process-wide client settings pin the test certificate
// (or turn TLS off); the previous settings come back after.
class EnlacePrueba {
public:
    explicit EnlacePrueba(bool tls = true);
    ~EnlacePrueba();
    EnlacePrueba(const EnlacePrueba&) = delete;
    EnlacePrueba& operator=(const EnlacePrueba&) = delete;

private:
    TConfigCliente anterior_;
};

}  // namespace vx::pruebas
