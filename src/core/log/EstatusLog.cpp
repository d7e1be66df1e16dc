/*
 * Keeps the one process-wide status callback behind a mutex; TEstatusLog hands each new message to
 * it. notificaEstatus copies the callback under the lock and calls it outside.
 */
#include "core/log/EstatusLog.h"

#include <mutex>

namespace vx {
namespace {

struct CallbackEstatus {
    std::mutex candado;
    TProcMsg procedimiento;
};

CallbackEstatus& callbackEstatus() {
    static CallbackEstatus c;
    return c;
}

}  // namespace

void fijaProcMsg(TProcMsg procedimiento) {
    auto& c = callbackEstatus();
    std::lock_guard l(c.candado);
    c.procedimiento = std::move(procedimiento);
}

void notificaEstatus(const std::string& mensaje, Color color) {
    TProcMsg procedimiento;
    {
        auto& c = callbackEstatus();
        std::lock_guard l(c.candado);
        // The copy keeps the callback alive for this call even if fijaProcMsg replaces it
        // meanwhile.
        procedimiento = c.procedimiento;
    }
    // Called outside the lock: the callback may log or set the callback again.
    if (procedimiento) procedimiento(mensaje, color);
}

void TEstatusLog::setMensaje(std::string mensaje) {
    FMensaje = std::move(mensaje);
    notificaEstatus(FMensaje, FMsgColor);
}

}  // namespace vx
