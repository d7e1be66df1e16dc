/*
 * Tracks the batch position of each branch and table under one mutex: desde gives the next start,
 * enviado records where the batch stopped, and aplicado advances or ends the copy.
 */
#include "servidor/CopiasPorLotes.h"

namespace vx::servidor {

std::optional<std::int64_t> CopiasPorLotes::desde(int sucursal, int tabla) const {
    std::lock_guard l(candado_);
    const auto a = avances_.find({sucursal, tabla});
    return a == avances_.end() ? std::nullopt : a->second.desde;
}

void CopiasPorLotes::enviado(int sucursal, int tabla, std::optional<std::int64_t> siguiente) {
    std::lock_guard l(candado_);
    avances_[{sucursal, tabla}].siguiente = siguiente;
}

bool CopiasPorLotes::aplicado(int sucursal, int tabla) {
    std::lock_guard l(candado_);
    const auto a = avances_.find({sucursal, tabla});
    if (a == avances_.end()) return false;
    // A batch that reached the end of the table finishes the copy, so its entry is dropped.
    if (!a->second.siguiente) {
        avances_.erase(a);
        return false;
    }
    a->second.desde = a->second.siguiente;
    return true;
}

}  // namespace vx::servidor
