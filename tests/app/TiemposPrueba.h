#pragma once
// The controller's timings for tests: a worker 20 ms after a load, quick
// retries and polls, a pass only when asked for.
#include <chrono>

#include "app/ControladorCliente.h"

namespace vx::pruebas {

inline TiemposControlador tiemposCortos() {
    using namespace std::chrono_literals;
    TiemposControlador t;
    t.primeraConexion = 20ms;
    t.reintentos = {1s, 2s, 3s};
    t.primerServicio = 10ms;
    t.esperaCierre = 60s;
    t.esperaReinicio = 50ms;
    t.worker.sondeo = 50ms;
    t.worker.rondasPing = 5;
    t.worker.recepcion = 10s;
    t.worker.intervalo = [] { return 3600; };
    return t;
}

}  // namespace vx::pruebas
