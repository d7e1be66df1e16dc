#pragma once
// What a database sends of its transfers: the queued transfers of the
// branches it serves with their detail queries registered for "DOCDET2",
// one transfer's detail for the older "TRSP", the mark of a transfer as
// sent, and the queued clarifications.
#include <string>
#include <vector>

#include "engine/FamiliasServidas.h"

namespace vx {
class TorbSQL;
namespace fb {
class Statement;
}
}  // namespace vx

namespace vx::traspasos {

inline constexpr int kIdAclaraciones = kIdAclaracionesTraspasos;

// "ENVIA" 1001: the transfers with queued changes above the branch's mark.
void enviaTraspasos(TorbSQL& m, int iSucursal);
// "TRSP": the lines, breakdown and requisition links of one transfer, three
// datasets without names; the transfer is marked as sent.
void enviaDetTraspaso(TorbSQL& m, int id);
// Runs `sql` (an update of parameter :id) and commits: a transfer or
// requisition head office took becomes sent.
void marcaEnviado(TorbSQL& m, const std::vector<std::string>& sql, int id);
// An outgoing transfer still pending becomes sent ("E").
void marcaTraspaso(TorbSQL& m, int id);
// "ENVIA" 1007: the queued clarifications, each with its transfer's origin and folio.
void enviaAclaraciones(TorbSQL& m, int iSucursal);

// Sends the rows of a family's queued changes, each mark noted so the
// peer's acknowledgement of it is admitted.
void enviaCola(TorbSQL& m, fb::Statement& q, int idTabla);

// The condition that keeps a family's queued rows to those of the branch
// asked for (head office), or of the branches this database serves; `e` is
// the family's alias and xx the queue's, `conPrevio` adds the previous
// destination of a moved row.
std::string filtroSucursales(TorbSQL& m, int iSucursal, bool conPrevio);

}  // namespace vx::traspasos
