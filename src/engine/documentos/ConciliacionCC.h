#pragma once
// The receivables reconciliation head office asks for: the credits that pay
// a charge queued again so they travel once more ("CUADRA_CxC"), and the
// balance of every charge and of every credit that pays nothing alive.
#include <memory>
#include <string>
#include <vector>

namespace vx {

class TorbSQL;
class TablaMemoria;

// In one transaction; an id that is not a whole number is logged and
// skipped, an error rolls everything back.
void cuadraCxC(TorbSQL& m, const std::vector<std::string>& ids);

// Columns ID, FOLIO (concept "_" folio), SALDO, TIPO ("C" charge, "P"
// credit), CANCELADO.
std::unique_ptr<TablaMemoria> saldosCC(TorbSQL& m);

}  // namespace vx
