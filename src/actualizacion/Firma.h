#pragma once
// Ed25519 signatures of published builds and the SHA-256 of their files
// (OpenSSL's libcrypto). The publisher signs the download list with its
// private key; the client holds only the public key (32 bytes, written as
// Base64) and verifies the list before it trusts any file it names.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/Secreto.h"

namespace vx {

class ErrorFirma : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The SHA-256 of a file, in lower-case hexadecimal. Throws ErrorFirma when
// the file cannot be read.
std::string sha256Archivo(const std::filesystem::path& archivo);

// The publisher's key pair. The private key lives in a PEM file only its
// owner may read (0600).
struct LlavesPublicador {
    Secreto privadaPem;
    std::string publica;  // Base64 of the raw 32 bytes
};
LlavesPublicador generaLlaves();
// Writes the private key file (mode 0600, never over an existing file).
void guardaLlavePrivada(const std::filesystem::path& archivo, const Secreto& pem);
// Reads the private key file; refuses one that others may read. Throws ErrorFirma.
Secreto leeLlavePrivada(const std::filesystem::path& archivo);
// The public key (Base64) of a private key in PEM.
std::string llavePublicaDe(const Secreto& privadaPem);

// The detached signature (Base64 of 64 bytes) of `datos`.
std::string firma(const Secreto& privadaPem, std::string_view datos);
// True only when `firmaBase64` is a valid signature of `datos` by the key
// `publicaBase64`. Throws ErrorFirma when the public key itself is not valid.
bool verificaFirma(const std::string& publicaBase64, std::string_view datos, std::string_view firmaBase64);

}  // namespace vx
