#pragma once
// The purchases case of bench_documentos: purchases of ten lines made at a
// branch reach head office through the server program, against the raw
// pipeline of the same rows plus the same apply procedure. Returns the
// program's exit code.
namespace vx::bench {

int casoCompras(int n);

}  // namespace vx::bench
