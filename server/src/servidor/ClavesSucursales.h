#pragma once
// Each branch's own access key, kept at head office in a file of its own
// (VexlorServidor.claves in the data folder, mode 0600, every key scrambled
// like the other passwords, never in the database). The key itself is kept,
// not a hash of it: the handshake's proofs are HMACs keyed by it, so the
// server must hold the key to check the branch's proof and make its own.
// Issuing a key for a branch replaces the one it had. The file is read on
// every lookup, so a key issued while the server runs counts at once.
#include <filesystem>

#include "core/Secreto.h"

namespace vx::servidor {

class ClavesSucursales {
public:
    static constexpr const char* kNombreArchivo = "VexlorServidor.claves";

    explicit ClavesSucursales(std::filesystem::path archivo) : archivo_(std::move(archivo)) {}

    // The branch's key; empty when it has none (or no file is configured).
    // Throws std::runtime_error when the file cannot be read.
    Secreto clave(int sucursal) const;
    // A new random key for the branch, stored; throws std::runtime_error.
    Secreto emite(int sucursal) const;

    // The password of the administrator of the branch's own database, which
    // a new replication tree needs at the branch (it switches triggers);
    // empty when none was given. Kept in the same file, apart from the keys.
    Secreto administrador(int sucursal) const;
    void fijaAdministrador(int sucursal, const Secreto& password) const;

private:
    std::filesystem::path archivo_;
};

}  // namespace vx::servidor
