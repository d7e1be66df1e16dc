/*
 * Checks that preparing the server's certificate writes a certificate and a private key that only
 * its owner can read and write, logs the fingerprint, and keeps that fingerprint on a second run,
 * while an unwritable path returns 1 with a message. It also checks that the TLS settings survive
 * writing and reading the ini file, and that TLS is on when the file is missing. Finally, starting
 * the server before any certificate exists throws ErrorTls naming "--instalar". Each test builds
 * its settings with enCarpeta, which puts both files in that test's own temporary folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "servidor/CertificadoServidor.h"
#include "servidor/ServidorVexlor.h"
#include "support/Enlace.h"
#include "support/ServidorPruebas.h"

using namespace vx;
using namespace vx::pruebas;

namespace {

// Both certificate paths point into the given folder, so each test starts with no certificate and
// leaves nothing behind.
servidor::AjustesServidor enCarpeta(const CarpetaTemporal& carpeta) {
    servidor::AjustesServidor a;
    a.direccion = "127.0.0.1";
    a.puerto = "0";
    a.certificado = (carpeta.ruta() / "s.crt").string();
    a.claveCertificado = (carpeta.ruta() / "s.key").string();
    a.passwordAcceso = Secreto("acceso de prueba");  // without one the server would not start either
    return a;
}

}  // namespace

TEST(CertificadoServidor, SeCreaUnaVezConSuClavePrivadaYSeConserva) {
    CarpetaTemporal carpeta;
    const auto a = enCarpeta(carpeta);
    BitacoraMemoria log;
    ASSERT_EQ(servidor::preparaCertificado(a, log), 0);
    const std::string huella = servidor::huellaServidor(a);
    EXPECT_TRUE(log.contiene(huella)) << "the fingerprint is shown";
    struct stat st{};
    ASSERT_EQ(::stat(a.claveCertificado.c_str(), &st), 0);
    // The 0777 mask keeps only the permission bits, and 0600 means read and write for the owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Because a certificate now exists, this second call must succeed without making a new key,
    // which the unchanged fingerprint on the next line confirms.
    ASSERT_EQ(servidor::preparaCertificado(a, log), 0);
    EXPECT_EQ(servidor::huellaServidor(a), huella) << "a second install keeps the branches' pin";

    auto enOtroLado = a;
    // The test never creates the "no-existe" folder, so the certificate cannot be written and
    // preparaCertificado returns 1.
    enOtroLado.certificado = (carpeta.ruta() / "no-existe" / "s.crt").string();
    EXPECT_EQ(servidor::preparaCertificado(enOtroLado, log), 1);
    EXPECT_TRUE(log.contiene("No fue posible preparar el certificado"));
}

TEST(CertificadoServidor, AjustesDeTlsIdaYVuelta) {
    CarpetaTemporal carpeta;
    auto a = enCarpeta(carpeta);
    a.tls = false;
    const auto archivo = carpeta.ruta() / "VexlorServidor.ini";
    a.escribe(archivo);
    const auto leidos = servidor::AjustesServidor::lee(archivo);
    EXPECT_FALSE(leidos.tls);
    EXPECT_EQ(leidos.rutaCertificado(), a.certificado);
    EXPECT_EQ(leidos.rutaClave(), a.claveCertificado);
    // The file is never written, so lee falls back to its defaults.
    EXPECT_TRUE(servidor::AjustesServidor::lee(carpeta.ruta() / "falta.ini").tls) << "on by default";
}

TEST(CertificadoServidor, SinCertificadoElServidorNoArrancaYLoDice) {
    CarpetaTemporal carpeta;
    BitacoraMemoria log;
    // preparaCertificado is never called for this folder, so inicia finds no certificate.
    servidor::ServidorVexlor s(enCarpeta(carpeta), log);
    try {
        s.inicia();
        FAIL() << "se esperaba un error";
    } catch (const ErrorTls& e) {
        EXPECT_NE(std::string(e.what()).find("--instalar"), std::string::npos) << e.what();
    }
}
