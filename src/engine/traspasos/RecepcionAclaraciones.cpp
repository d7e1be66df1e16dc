/*
 * Stores received clarifications row by row. Each row is matched to its local transfer or
 * requisition by origin and folio, stored unless the same one is already there, then committed and
 * acknowledged with its mark before the next row. The two TablasAclaracion constants select the
 * parent and clarification tables for transfers (1007) or requisitions (1019).
 */
#include "engine/traspasos/RecepcionAclaraciones.h"

#include "core/Texto.h"
#include "db/Util.h"
#include "engine/TorbSQL.h"
#include "engine/aplicacion/ValoresFila.h"
#include "engine/documentos/Consultas.h"
#include "engine/traspasos/TransaccionRecepcion.h"
#include "link/TablaMemoria.h"
#include "link/Transport.h"

namespace vx::traspasos {

// Table names from these constants are concatenated into the SQL text of guarda.
const TablasAclaracion kAclaracionesTraspasos{1007, "orb_traspasos", "orb_trasp_id", "orb_traspasos_aclaracion",
                                               "Recibiendo Aclaraciones", "Recibiendo: Aclaraciones"};
const TablasAclaracion kAclaracionesRequerimientos{1019, "orb_requerimientos", "orb_req_id", "orb_req_aclaracion",
                                                    "Recibiendo: Aclaraciones de requerimientos",
                                                    "Recibiendo: Aclaraciones de requerimientos"};

namespace {

// Columns 1 to 7: origin, folio, author, time, note, status, branch.
class Aclaraciones {
public:
    // Holds `t` by reference, so the TablasAclaracion must outlive it; both constants are
    // namespace-scope.
    Aclaraciones(TorbSQL& m, const TablasAclaracion& t) : m_(m), t_(t) {}

    // False when the row's parent is not here.
    bool guarda(TablaMemoria& a) {
        // Column 1 is origin and 2 folio. The parent's id comes from its key column, which both
        // tables share.
        fb::Statement& padre = sentencia(m_, {std::string("SELECT ") + t_.llavePadre, std::string("FROM ") + t_.padre,
                                              "WHERE origen = :origen and folio = :folio"});
        asignaCelda(padre.param("origen"), a.campo(1u));
        asignaCelda(padre.param("folio"), a.campo(2u));
        const int id = primerId(padre);
        // The status line shows the id found, which is 0 or below when the parent is missing.
        estatus(m_, std::string(t_.estatusFila) + "\r" + std::to_string(id));
        if (id < 1) return false;
        // IS NOT DISTINCT FROM matches nulls to nulls, so a row with an empty author, time or
        // branch is still found again.
        fb::Statement& existe = sentencia(
            m_, {"SELECT count(*)", std::string("FROM ") + t_.tabla, std::string("WHERE ") + t_.llavePadre + " = :id",
                 "  and u_alta is not distinct from :u_alta and f_alta is not distinct from :f_alta",
                 "  and sucursal_id is not distinct from :suc_id"});
        existe.param("id").setInt(id);
        asignaCelda(existe.param("u_alta"), a.campo(3u));
        asignaCelda(existe.param("f_alta"), a.campo(4u));
        asignaCelda(existe.param("suc_id"), a.campo(7u));
        // Already stored: reported as stored so nothing is written twice.
        if (primerId(existe) > 0) return true;
        fb::Statement& q = sentencia(m_, {std::string("INSERT INTO ") + t_.tabla,
                                          std::string("(") + t_.llavePadre + ", u_alta, f_alta, nota, estatus, sucursal_id)",
                                          "VALUES (:id, :u_alta, :f_alta, :nota, :estatus, :suc_id)"});
        q.param("id").setInt(id);
        asignaCelda(q.param("u_alta"), a.campo(3u));
        asignaCelda(q.param("f_alta"), a.campo(4u));
        asignaCelda(q.param("nota"), a.campo(5u));
        asignaCelda(q.param("estatus"), a.campo(6u));
        asignaCelda(q.param("suc_id"), a.campo(7u));
        q.exec();
        return true;
    }

private:
    TorbSQL& m_;
    const TablasAclaracion& t_;
};

}  // namespace

// Needs a transport (eTsp), at least 8 columns (0 to 7) and at least one row; otherwise only the
// status is set.
void recibeAclaraciones(TorbSQL& m, const TablasAclaracion& t, int iSucursal, TablaMemoria& a) {
    estatus(m, t.estatusRecibe);
    if (!m.eTsp || a.numCampos() < 8 || a.numFilas() == 0) return;
    a.primero();
    // Only the first row's folio is logged.
    m.Log("  Folio: " + FolioVisible(a.campo(2u).asString()));
    Aclaraciones aclaraciones(m, t);
    try {
        for (; !a.eof() && m.fConectado && m.eTsp->fConectado; a.siguiente()) {
            // A transaction is ensured per row, since each row is committed on its own.
            m.transaccionAplicacion().asegura();
            aclaraciones.guarda(a);
            // The result of guarda is not checked. A row whose parent is missing is still
            // committed and acknowledged, so the peer does not send it again.
            confirmaRecepcion(m);
            // Column 0 is the row's mark; it is acknowledged only after the commit above. An
            // exception ends the remaining rows too.
            m.eTsp->enviaMax(iSucursal, t.idTabla, a.campo(0u).asInt64(), 1);
        }
    } catch (const std::exception& e) {
        // Not acknowledged: it comes again in a later pass.
        revierteRecepcion(m);
        m.Log("Error: " + TraduceError(e.what()));
    }
    m.Log("");
}

}  // namespace vx::traspasos
