/*
 * Removes a payables document's import rows and, on request, the document row and its links as the
 * destination of another system's document, inside a savepoint. conCreditos runs first and refuses
 * a document that has live credits from other documents applied to it. A foreign-key violation
 * raised during the deletes is also a refusal: it is logged and undone. elimina_docto_cp_interno
 * finds the document by the concept's internal code, the supplier's name and the padded folio,
 * then does the full removal.
 */
#include "engine/documentos/EliminacionesCP.h"

#include "core/Texto.h"
#include "db/Util.h"
#include "db/fb/Error.h"
#include "engine/TorbSQL.h"
#include "engine/documentos/Consultas.h"
#include "engine/documentos/PuntoGuardado.h"

namespace vx {

// Counts import rows of type 'R' that are not cancelled, come from another document (a document's
// own row points at itself and is excluded) and name ID as the document they pay; any such row
// blocks the removal.
bool EliminacionesCP::conCreditos(int ID) {
    fb::Statement& q = sentencia(m_, {"select count(*)", "from importes_doctos_cp", "where docto_cp_acr_id=:id",
                                      "  and docto_cp_id<>docto_cp_acr_id", "  and tipo_impte='R'", "  and cancelado<>'S'"});
    q.param("id").setInt(ID);
    return primerId(q) > 0;
}

bool EliminacionesCP::EliminaCP(int ID, bool todo) {
    // Checked before the savepoint is taken, so this refusal has nothing to undo.
    if (conCreditos(ID)) {
        m_.Log(" <> No se reemplaza porque tiene créditos aplicados en CxP.");
        m_.Log(" <> Se ignoran los cambios.");
        return false;
    }
    // libera keeps the deletes and deshaz undoes only them, leaving the enclosing transaction's
    // other work in place.
    PuntoGuardado punto(m_);
    try {
        auto borra = [&](const std::vector<std::string>& sql) {
            fb::Statement& q = sentencia(m_, sql);
            q.param("id").setInt(ID);
            q.exec();
        };
        // The import rows go before the document row they belong to.
        borra({"DELETE FROM importes_doctos_cp", "WHERE docto_cp_id = :id"});
        if (todo) {
            borra({"DELETE FROM doctos_cp", "WHERE docto_cp_id = :id"});
            // Its links as the document a purchase produced go with it.
            borra({"DELETE FROM doctos_entre_sis", "WHERE clave_sis_dest = 'CP'", "  and docto_dest_id = :id"});
        }
        punto.libera();
        return true;
    } catch (const fb::Error& e) {
        punto.deshaz();
        // The savepoint is undone for any database error, but only a foreign-key violation becomes
        // a logged refusal; any other error is rethrown.
        if (!e.tiene(fb::codigo::kLlaveForanea)) throw;
        m_.Log(" <> No se reemplaza porque tiene referencias a otros datos en CxP");
        m_.Log(" <> Se ignoran los cambios");
        return false;
    }
}

bool EliminacionesCP::elimina_docto_cp_interno(const std::string& idInterno, const std::string& proveedor,
                                               const std::string& folio) {
    fb::Statement& q = sentencia(m_, {"select first 1 d.docto_cp_id", "from doctos_cp d",
                                      "  join conceptos_cp c on c.concepto_cp_id=d.concepto_cp_id",
                                      "  join proveedores p on p.proveedor_id=d.proveedor_id", "where c.id_interno = :idi",
                                      "  and p.nombre = :prov", "  and d.folio = :folio"});
    q.param("idi").setString(idInterno);
    q.param("prov").setString(proveedor);
    // The folio is compared in the padded form FolioRelleno gives it.
    q.param("folio").setString(FolioRelleno(folio));
    const int id = primerId(q);
    // A missing document (id 0 or less) counts as success without deleting anything.
    return id <= 0 || EliminaCP(id, true);
}

}  // namespace vx
