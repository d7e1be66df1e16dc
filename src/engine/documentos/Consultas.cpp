/*
 * Small helpers over the apply statements of TorbSQL: a statement from query lines, a one-value
 * look-up, the company preferences read from the registry, and a status line.
 */
#include "engine/documentos/Consultas.h"

#include "core/Texto.h"
#include "engine/TorbSQL.h"

namespace vx {

fb::Statement& sentencia(TorbSQL& m, const std::vector<std::string>& lineas) {
    return m.sentenciaAplicacion(uneLineas(lineas));
}

int primerId(fb::Statement& q) {
    q.exec();
    // An empty result and a null first column both give 0, so callers treat any id at or below
    // zero as not found.
    const int r = q.eof() || q.field(0u).isNull() ? 0 : q.field(0u).asInt();
    q.close();
    return r;
}

std::map<std::string, std::string> preferenciasEmpresa(TorbSQL& m) {
    fb::Statement& q = sentencia(m, {"select r.nombre, r.valor", "from registry r",
                                     "  join registry p on p.elemento_id=r.padre_id", "where p.padre_id=0",
                                     "  and p.nombre='PreferenciasEmpresa'"});
    std::map<std::string, std::string> r;
    // Blank values are dropped, and a name read twice keeps its last value.
    for (q.exec(); !q.eof(); q.next())
        if (std::string valor = recorta(q.field(1u).asString()); !valor.empty())
            r[recorta(q.field(0u).asString())] = std::move(valor);
    q.close();
    return r;
}

void estatus(TorbSQL& m, const std::string& texto) {
    // Without a log window the status text is discarded.
    if (m.fThisLog) m.fThisLog->Estatus(texto, kColorNormal);
}

}  // namespace vx
