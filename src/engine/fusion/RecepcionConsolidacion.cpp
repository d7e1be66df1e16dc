/*
 * Walks the received consolidation rows while the link stays up, running each group in its own
 * transaction and acknowledging a row's mark only after its commit.
 */
#include "engine/fusion/RecepcionConsolidacion.h"

#include "core/Texto.h"
#include "engine/TorbSQL.h"
#include "engine/fusion/GrupoConsolidacion.h"
#include "link/Transport.h"

namespace vx {

void RecepcionConsolidacion::recibe(TablaMemoria& datos) {
    if (sql_.fThisLog) sql_.fThisLog->Estatus("Recibiendo: Consolidación.", kColorNormal);
    for (datos.primero(); !datos.eof() && sql_.fConectado; datos.siguiente()) {
        // Column 0 is the mark, 1 the name the group takes, and 2 the members, one per line.
        const std::int64_t marca = datos.campo(0u).asInt64();
        const std::string nombre = recorta(datos.campo(1u).asString());
        sql_.Log("Consolidando: [" + nombre + "]");
        // A failed group sends no mark, so it stays unacknowledged and is offered again.
        if (consolida(nombre, divideLineas(datos.campo(2u).asString())))
            sql_.eTsp->enviaMax(sucursal_, kIdConsolidacion, marca, 1);
        sql_.Log("");
    }
}

bool RecepcionConsolidacion::consolida(const std::string& nombre, const std::vector<std::string>& miembros) {
    sql_.TStart();
    // An empty target name is treated as a failure and rolled back.
    if (!nombre.empty() && fusion::consolidaGrupo(sql_.tranUpd(), nombre, miembros, sql_.fThisLog)) {
        sql_.TCommit();
        sql_.Log("  Listo.");
        return true;
    }
    sql_.TRollback();
    sql_.Log(" rollback");
    return false;
}

}  // namespace vx
