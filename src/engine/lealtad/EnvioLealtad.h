#pragma once
// What the loyalty senders and receivers share: the send of a fixed
// selection of queued changes, the one-id look-ups by business key, and the
// walk that writes each row in its own commit and reports its mark.
#include <functional>
#include <string>
#include <vector>

namespace vx {

class TorbSQL;
class TablaMemoria;

namespace lealtad {

// Sends `sql` (its rows joined to the queue as `xx`, parameters none) with the
// marks above what `iSucursal` acknowledged for `idTabla`; an empty dataset
// when `tabla` is missing here.
void enviaCambios(TorbSQL& m, int iSucursal, int idTabla, const std::string& tabla, const std::string& titulo,
                  std::vector<std::string> sql);

// The report of a received row's mark by a word of its own ("PUNMAX",
// "TARMAX": branch, table, mark, mark, rows received); nothing when marks
// are not reported.
std::function<void(TablaMemoria&)> reportaPalabra(TorbSQL& m, int iSucursal, bool registraMax, const std::string& palabra,
                                                   int idTabla, std::size_t recibidas);

// The first column of `sql` with its one text parameter; 0 when none.
int idPor(TorbSQL& m, const std::vector<std::string>& sql, const std::string& valor);

// Walks the received rows: `escribe` writes one (false: skipped, its reason
// logged), then the row is committed and `reporta` sends its mark. Without
// `tabla` here nothing is written and only the marks go. Stops when the
// link falls; a failing row rolls back and ends the walk unreported.
void recibeFilas(TorbSQL& m, const std::string& tabla, const std::string& estatusTexto, TablaMemoria& filas,
                 const std::function<bool(TablaMemoria&)>& escribe, const std::function<void(TablaMemoria&)>& reporta);

}  // namespace lealtad
}  // namespace vx
