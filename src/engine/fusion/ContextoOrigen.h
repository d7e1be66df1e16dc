#pragma once
// The connection's origin context ("orb_origen", which the capture triggers
// record on every change they queue) set to a value for as long as the guard
// lives, and put back as it was when it goes, whatever path ends the work.
#include <optional>
#include <string>

#include "db/fb/Conexion.h"

namespace vx::fusion {

class ContextoOrigen {
public:
    ContextoOrigen(fb::Transaction& t, int origen);
    ~ContextoOrigen();
    ContextoOrigen(const ContextoOrigen&) = delete;
    ContextoOrigen& operator=(const ContextoOrigen&) = delete;

    static std::optional<std::string> lee(fb::Transaction& t);
    static void fija(fb::Transaction& t, const std::optional<std::string>& valor);

private:
    fb::Database& db_;
    std::optional<std::string> anterior_;
};

}  // namespace vx::fusion
