#pragma once
// Stores the clarifications the peer sends on transfers or requisitions:
// each one under the local copy found by origin and folio, committed and
// acknowledged on its own ("MAX" with its mark), so a cut loses nothing and
// repeats nothing; one already stored (same parent, author, time and
// branch) is not stored twice, and one of a transfer or requisition this
// database does not have is skipped.
#include <string>

namespace vx {
class TorbSQL;
class TablaMemoria;
}  // namespace vx

namespace vx::traspasos {

// The tables of one kind of clarification.
struct TablasAclaracion {
    int idTabla;                 // 1007, 1019
    const char* padre;           // orb_traspasos
    const char* llavePadre;      // orb_trasp_id
    const char* tabla;           // orb_traspasos_aclaracion
    const char* estatusRecibe;   // status line
    const char* estatusFila;     // status line of each row
};

extern const TablasAclaracion kAclaracionesTraspasos;
extern const TablasAclaracion kAclaracionesRequerimientos;

void recibeAclaraciones(TorbSQL& m, const TablasAclaracion& t, int iSucursal, TablaMemoria& aclaraciones);

}  // namespace vx::traspasos
