#pragma once
// The certificate every test server presents: made once per test program in
// a temporary folder, with the fingerprint the test branches pin.
#include <filesystem>
#include <memory>
#include <string>

#include "link/tls/ContextoTls.h"

namespace vx::pruebas {

struct CertificadoPrueba {
    std::filesystem::path certificado;
    std::filesystem::path clave;
    std::string huella;
};

const CertificadoPrueba& certificadoPrueba();
std::shared_ptr<ContextoTls> contextoServidorPrueba();

}  // namespace vx::pruebas
