#pragma once
// The log of one branch's session: every line goes to the server's log with
// the branch (or, before it announced itself, its address) in front.
#include <mutex>
#include <string>

#include "core/Bitacora.h"

namespace vx::servidor {

class BitacoraSucursal final : public Bitacora {
public:
    BitacoraSucursal(Bitacora& destino, std::string prefijo) : destino_(destino), prefijo_(std::move(prefijo)) {}

    void Log(const std::string& texto) override { destino_.Log(prefijo() + texto); }
    void Estatus(const std::string& mensaje, Color color) override { destino_.Estatus(prefijo() + mensaje, color); }

    void setPrefijo(std::string prefijo) {
        std::lock_guard l(candado_);
        prefijo_ = std::move(prefijo);
    }

private:
    std::string prefijo() const {
        std::lock_guard l(candado_);
        return prefijo_;
    }

    Bitacora& destino_;
    mutable std::mutex candado_;
    std::string prefijo_;
};

}  // namespace vx::servidor
