/*
 * Turns a group's member names into the local article ids this database has and, when at least two
 * are found, hands them to FusionArticulos with the first found as the survivor and the rest as
 * duplicates, all in the caller's transaction.
 */
#include "engine/fusion/GrupoConsolidacion.h"

#include <algorithm>

#include "core/Texto.h"
#include "db/fb/Sentencia.h"
#include "engine/fusion/FusionArticulos.h"

namespace vx::fusion {

std::vector<int> articulosPresentes(fb::Transaction& t, const std::vector<std::string>& miembros, Bitacora* log) {
    fb::Statement q(t, "qArticuloConsolida");
    q.setSQL("select articulo_id from articulos where nombre = :n");
    std::vector<int> ids;
    for (const std::string& m : miembros) {
        // Members are compared after trimming, and a blank line in the list is skipped.
        const std::string miembro = recorta(m);
        if (miembro.empty()) continue;
        q.param("n").setString(miembro);
        q.exec();
        // A name this database lacks gives 0 and is passed over below.
        const int id = q.eof() ? 0 : q.field(0u).asInt();
        q.close();
        // Keeps list order and drops repeats: members A, B, A with ids 7, 9, 7 give [7, 9].
        if (id <= 0 || std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
        registra(log, "  + [" + miembro + "] ");
        ids.push_back(id);
    }
    return ids;
}

bool consolidaGrupo(fb::Transaction& t, const std::string& nombre, const std::vector<std::string>& miembros,
                    Bitacora* log) {
    t.asegura();
    const std::vector<int> ids = articulosPresentes(t, miembros, log);
    // With zero or one article here there is nothing to fold, and this counts as success so the
    // caller commits and reports the mark.
    if (ids.size() <= 1) {
        registra(log, "  No es necesario consolidar.");
        return true;
    }
    // For ids [7, 9, 12] the survivor is 7 and the duplicates are [9, 12].
    return FusionArticulos(t, log).fusiona(nombre, ids.front(), std::vector<int>(ids.begin() + 1, ids.end()));
}

}  // namespace vx::fusion
