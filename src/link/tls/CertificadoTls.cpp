/*
 * Creates an Ed25519 key with a self-signed certificate, writes both as PEM through
 * escribeArchivoPrivado and returns the certificate's SHA-256 fingerprint as uppercase hex pairs
 * joined by colons. huellaArchivo gives the same fingerprint for a PEM file, and normalizaHuella
 * brings typed text to that form, so fingerprints compare as plain strings. OpenSSL objects live
 * in unique_ptr with LiberaCon deleters, and every failed OpenSSL step goes through exige, which
 * throws ErrorTls with the queued error text.
 */
#include "link/tls/CertificadoTls.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <cctype>
#include <memory>

#include "core/Carpeta.h"
#include "link/tls/ContextoTls.h"

namespace vx {
namespace {

// Deleter that calls the free function given as a template argument, so each alias below needs no
// stored function pointer.
template <auto Libera>
struct LiberaCon {
    template <class T>
    void operator()(T* p) const { Libera(p); }
};
using Clave = std::unique_ptr<EVP_PKEY, LiberaCon<EVP_PKEY_free>>;
using Certificado = std::unique_ptr<X509, LiberaCon<X509_free>>;
using Memoria = std::unique_ptr<BIO, LiberaCon<BIO_free>>;

// 7300 days with leap days not counted, so validity ends a few days short of twenty calendar
// years.
constexpr long kDiasVigencia = 20 * 365;

void exige(bool bien, const std::string& que) {
    if (!bien) throw ErrorTls(que + ": " + erroresOpenSsl());
}

std::string textoDe(BIO* bio) {
    char* datos = nullptr;
    const long n = BIO_get_mem_data(bio, &datos);
    return std::string(datos, static_cast<std::size_t>(n));
}

Certificado autofirmado(EVP_PKEY* clave, const std::string& nombre) {
    Certificado x(X509_new());
    exige(x != nullptr, "no fue posible crear el certificado");
    unsigned char serie[16];
    exige(RAND_bytes(serie, sizeof serie) == 1, "no hay números aleatorios");
    // Clearing the top bit of the first of 16 bytes keeps the DER integer positive and still
    // leaves 127 random bits.
    serie[0] &= 0x7f;  // a positive serial number
    BIGNUM* numero = BN_bin2bn(serie, sizeof serie, nullptr);
    const bool serieBien = numero && BN_to_ASN1_INTEGER(numero, X509_get_serialNumber(x.get()));
    BN_free(numero);
    exige(serieBien, "no fue posible numerar el certificado");
    X509_set_version(x.get(), 2);
    // notBefore is one hour in the past, so a peer whose clock runs a little behind still accepts
    // the certificate.
    X509_gmtime_adj(X509_getm_notBefore(x.get()), -3600);
    X509_time_adj_ex(X509_getm_notAfter(x.get()), kDiasVigencia, 0, nullptr);
    X509_NAME* sujeto = X509_get_subject_name(x.get());
    exige(X509_NAME_add_entry_by_txt(sujeto, "CN", MBSTRING_UTF8,
                                     reinterpret_cast<const unsigned char*>(nombre.c_str()), -1, -1, 0) == 1,
          "nombre del certificado");
    // Issuer equals subject because the certificate is signed with its own key.
    exige(X509_set_issuer_name(x.get(), sujeto) == 1 && X509_set_pubkey(x.get(), clave) == 1,
          "no fue posible armar el certificado");
    exige(X509_sign(x.get(), clave, nullptr) > 0, "no fue posible firmar el certificado");  // Ed25519: no digest
    return x;
}

}  // namespace

std::string generaCertificado(const std::filesystem::path& certificado, const std::filesystem::path& clave,
                              const std::string& nombre) {
    Clave k(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    exige(k != nullptr, "no fue posible generar la clave");
    const Certificado x = autofirmado(k.get(), nombre);
    Memoria pemClave(BIO_new(BIO_s_mem())), pemCertificado(BIO_new(BIO_s_mem()));
    exige(pemClave && pemCertificado &&
              PEM_write_bio_PrivateKey(pemClave.get(), k.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1 &&
              PEM_write_bio_X509(pemCertificado.get(), x.get()) == 1,
          "no fue posible escribir el certificado");
    // File errors arrive as std::runtime_error and are rethrown as ErrorTls, so callers handle one
    // exception type.
    try {
        escribeArchivoPrivado(clave, textoDe(pemClave.get()));
        escribeArchivoPrivado(certificado, textoDe(pemCertificado.get()));
    } catch (const std::runtime_error& e) {
        throw ErrorTls(e.what());
    }
    return huellaCertificado(x.get());
}

std::string huellaCertificado(x509_st* certificado) {
    unsigned char resumen[EVP_MAX_MD_SIZE];
    unsigned int largo = 0;
    exige(X509_digest(certificado, EVP_sha256(), resumen, &largo) == 1, "no fue posible calcular la huella");
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string huella;
    // Each digest byte becomes two hex digits, so 0xAB gives "AB". SHA-256's 32 bytes make 95
    // characters with 31 colons.
    for (unsigned int i = 0; i < largo; ++i) {
        if (i) huella += ':';
        huella += kHex[resumen[i] >> 4];
        huella += kHex[resumen[i] & 15];
    }
    return huella;
}

std::string huellaArchivo(const std::filesystem::path& certificado) {
    std::unique_ptr<BIO, LiberaCon<BIO_free>> archivo(BIO_new_file(certificado.c_str(), "r"));
    exige(archivo != nullptr, "no fue posible leer el certificado " + certificado.string());
    const Certificado x(PEM_read_bio_X509(archivo.get(), nullptr, nullptr, nullptr));
    exige(x != nullptr, "el archivo " + certificado.string() + " no tiene un certificado");
    return huellaCertificado(x.get());
}

std::string normalizaHuella(std::string_view texto) {
    std::string hex;
    for (const char c : texto) {
        if (c == ':' || c == ' ') continue;
        if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
        hex += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // 64 hex digits are SHA-256's 32 bytes. "ab cd ..." and "ABCD..." both come out as
    // "AB:CD:...", while 63 or 65 digits give an empty result.
    if (hex.size() != 64) return {};
    std::string huella;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        if (i) huella += ':';
        huella += hex.substr(i, 2);
    }
    return huella;
}

}  // namespace vx
