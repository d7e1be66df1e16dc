#pragma once
// The apply step of a document on a thread of its own. The ERP's apply
// procedures may run for minutes while the server drops a silent peer, so
// the caller only waits, logging the family's progress text and sending
// "PING". Past the limit, or when the link goes down, the statement is
// cancelled on the server and the thread joined before the caller goes on:
// the connection is never used by two threads at once.
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vx {

class TorbSQL;

// The wait schedule: the first wait, then each (bound, step): while the
// wait is below the bound it grows by the step; past every bound it stays.
struct EsperaAplicacion {
    std::chrono::milliseconds primera{15};
    std::vector<std::pair<std::chrono::milliseconds, std::chrono::milliseconds>> crecimiento;

    std::chrono::milliseconds siguiente(std::chrono::milliseconds actual) const;
};

class AplicacionEnHilo {
public:
    enum class Fin { Terminada, TiempoAgotado, EnlaceCaido };

    // `textoAvance`: the family's progress line, followed by the elapsed time.
    AplicacionEnHilo(TorbSQL& motor, std::string textoAvance, EsperaAplicacion espera);

    // Runs `aplica` on the apply thread and waits for it. An error of
    // `aplica` is thrown again here, on the caller's thread, once the
    // thread has ended; a cancelled apply's error is dropped.
    Fin ejecuta(const std::function<void()>& aplica);

private:
    TorbSQL& m_;
    std::string texto_;
    EsperaAplicacion espera_;
};

}  // namespace vx
