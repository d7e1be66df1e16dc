/*
 * Reads and writes the next physical-inventory folio in the ERP's REGISTRY table, under the root
 * folder PreferenciasEmpresa (parent 0), always inside the caller's transaction.
 */
#include "db/Preferencias.h"

#include "db/Util.h"
#include "db/fb/Sentencia.h"

namespace vx {
namespace {

// One value under PreferenciasEmpresa: its own id when the key exists, -1
// when it does not (the ERP's insert trigger gives a new one).
void escribe(fb::Transaction& t, const std::string& nombre, const std::string& valor) {
    fb::Statement q(t, "qPreferencias");
    // The coalesce finds the existing key's id so UPDATE OR INSERT matches and updates that row;
    // when the key is missing it yields -1, and the new row's id is left to the ERP's trigger.
    q.setSQL({"UPDATE or INSERT INTO registry (elemento_id, nombre, tipo, padre_id, valor)",
              "VALUES (coalesce((select r.elemento_id from registry r",
              "                  where r.nombre = :nombre and r.padre_id = (select p.elemento_id from registry p",
              "                    where p.nombre = 'PreferenciasEmpresa' and p.padre_id = 0)), -1),",
              "  :nombre, 'V',",
              "  (select p.elemento_id from registry p where p.nombre = 'PreferenciasEmpresa' and p.padre_id = 0),",
              "  :valor)",
              "MATCHING (elemento_id)"});
    q.param("nombre").setString(nombre);
    q.param("valor").setString(valor);
    q.exec();
}

}  // namespace

void escribeFolioInventarioFisico(fb::Transaction& t, const std::string& folio) {
    // The folio is stored padded by FolioRelleno to width 9, and automatic folios are switched on
    // with it.
    escribe(t, "SIG_FOLIO_INVFIS", FolioRelleno(folio, 9));
    escribe(t, "FOLIO_AUTOM_INVFIS", "S");
}

std::string leeFolioInventarioFisico(fb::Transaction& t) {
    fb::Statement q(t, "qPreferencias");
    q.setSQL({"select r.valor from registry r", "  join registry p on p.elemento_id = r.padre_id",
              "where p.nombre = 'PreferenciasEmpresa' and p.padre_id = 0 and r.nombre = 'SIG_FOLIO_INVFIS'"});
    q.exec();
    // A missing key reads as an empty string rather than throwing.
    return q.eof() ? std::string() : q.field(0u).asString();
}

}  // namespace vx
