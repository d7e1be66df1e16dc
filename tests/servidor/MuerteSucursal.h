#pragma once
// The branch program run as a process of its own and killed (SIGKILL) in
// the middle of its work, then run again: what it left must be consistent
// and the second run must finish the work.
#include <functional>

#include "support/SucursalPrueba.h"

namespace vx::pruebas {

// The branch's settings to reach the test server on loopback at `puerto`,
// proving `acceso`, a pass every 10 seconds (the shortest allowed).
void apuntaAlServidor(SucursalPrueba& sucursal, int puerto, const char* acceso);

// Runs the branch program of `sucursal` until `hechos` first moves, kills
// it there, lets `trasMuerte` check what it left, then runs it again until
// `hechos` reaches `total` and stops it with SIGTERM.
void mataYReanuda(SucursalPrueba& sucursal, const std::function<int()>& hechos, int total,
                  const std::function<void()>& trasMuerte);

}  // namespace vx::pruebas
