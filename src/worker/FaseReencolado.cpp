/*
 * Puts documents the server asks for again back into the change queue, writing one orb_sync_id row
 * per valid id. All rows go in within one transaction that is committed at the end, and the number
 * queued is logged.
 */
#include "worker/FaseReencolado.h"

#include <cstdint>
#include <limits>

#include "core/Texto.h"
#include "engine/TorbSQL.h"

namespace vx {
namespace {

const char* nombreFamilia(int familia) {
    switch (familia) {
        case 1012: return "inventarios";
        case 1015: return "CxC";
        // 1005 and any other family code are logged as point of sale.
        default: return "punto de venta";
    }
}

bool esId(const std::string& texto, long long& id) {
    // Accepts only trimmed integers that fit 32 bits, since the id is bound with setInt.
    return esEntero(recorta(texto), id) && id >= std::numeric_limits<std::int32_t>::min() &&
           id <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

FaseReencolado::FaseReencolado(TorbSQL& sql) : sql_(sql) {}

void FaseReencolado::ejecuta(int familia, const std::string& ids) {
    sql_.Log(std::string("CuadraDocs ") + nombreFamilia(familia));
    sql_.TStart();
    auto q = sql_.creaQueryTemporal(false, "qReencola");
    // Receivables documents are queued with their own change kind.
    q->setSQL({"insert into orb_sync_id", "(tabla_id, id, d_tipo)",
               familia == 1015 ? "values(:tb, :id, 'Z')" : "values(:tb, :id, 'U')"});
    int cuenta = 0;
    for (const std::string& texto : divideComas(ids)) {
        long long id = 0;
        if (!esId(texto, id)) {
            sql_.Log("  <> Id de documento inválido del servidor: " + recorta(texto));
            continue;
        }
        q->param("tb").setInt(familia);
        q->param("id").setInt(static_cast<int>(id));
        q->exec();
        // Counts only the rows inserted; invalid ids are logged and skipped.
        ++cuenta;
    }
    sql_.TCommit();
    // A count of 1 gives "documento", and 3 gives "documentos".
    sql_.Log("  - Envió " + std::to_string(cuenta) + " documento" + (cuenta == 1 ? "" : "s") +
             " para replicar al servidor.");
    sql_.Log("");
}

}  // namespace vx
