#pragma once
// The marks of an apply: a row's mark counts only once the row was written
// (or deliberately skipped) and committed, and never past a row that failed,
// so the server's acknowledged mark never covers a row that was not applied.
#include <cstdint>

namespace vx {

class AvanceMarcas {
public:
    // The row with this mark was applied or deliberately skipped.
    void filaHecha(std::int64_t marca) {
        if (!detenida_ && marca > pendiente_) pendiente_ = marca;
        ++filasPendientes_;
    }
    // A row failed: no later mark may be reported in this dataset.
    void filaFallida() { detenida_ = true; }
    void confirma() {
        confirmada_ = pendiente_;
        filasConfirmadas_ += filasPendientes_;
        filasPendientes_ = 0;
    }
    void revierte() {
        pendiente_ = confirmada_;
        filasPendientes_ = 0;
    }
    // The committed mark (0 when none) and the committed rows since the last
    // report, which the report then resets.
    std::int64_t confirmada() const { return confirmada_; }
    std::int64_t tomaFilasReportadas() {
        const std::int64_t f = filasConfirmadas_;
        filasConfirmadas_ = 0;
        return f;
    }

private:
    std::int64_t pendiente_ = 0, confirmada_ = 0;
    std::int64_t filasPendientes_ = 0, filasConfirmadas_ = 0;
    bool detenida_ = false;
};

}  // namespace vx
