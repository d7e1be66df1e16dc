#pragma once
// The server's certificate: a self-signed Ed25519 certificate made at
// install, and the SHA-256 fingerprint by which branches pin it
// ("AB:CD:..." as the usual tools print it).
#include <filesystem>
#include <string>
#include <string_view>

struct x509_st;

namespace vx {

// Writes a new key and its self-signed certificate for `nombre` (both mode 0600);
// returns the certificate's fingerprint. Throws ErrorTls.
std::string generaCertificado(const std::filesystem::path& certificado, const std::filesystem::path& clave,
                              const std::string& nombre);

// The fingerprint of a PEM certificate file. Throws ErrorTls.
std::string huellaArchivo(const std::filesystem::path& certificado);
std::string huellaCertificado(x509_st* certificado);

// A fingerprint as the user typed it (colons or spaces optional, any case)
// in the canonical form; empty when it is not a SHA-256 fingerprint.
std::string normalizaHuella(std::string_view texto);

}  // namespace vx
