#pragma once
// Access to the Firebird client library's master interface (internal to db).
#include <firebird/Interface.h>

#include "db/fb/Error.h"

namespace vx::fb {

Firebird::IMaster* maestro();
Firebird::IUtil* utilidades();
Firebird::IProvider* proveedor();

// A status wrapper that turns errors into vx::fb::Error.
class Estado {
public:
    Estado();
    ~Estado();
    Estado(const Estado&) = delete;
    Estado& operator=(const Estado&) = delete;

    Firebird::CheckStatusWrapper* operator&() { return &envoltura_; }
    // Throws vx::fb::Error when the last call failed.
    void verifica();
    bool fallo() const;

private:
    Firebird::IStatus* estado_;
    Firebird::CheckStatusWrapper envoltura_;
};

// Character sets of the connection character set ISO8859_1 (21), OCTETS (1), NONE (0).
inline constexpr unsigned kCharsetNone = 0;
inline constexpr unsigned kCharsetOctets = 1;
inline constexpr unsigned kCharsetLatin1 = 21;

}  // namespace vx::fb
