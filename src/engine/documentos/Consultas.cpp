#include "engine/documentos/Consultas.h"

#include "core/Texto.h"
#include "engine/TorbSQL.h"

namespace vx {

fb::Statement& sentencia(TorbSQL& m, const std::vector<std::string>& lineas) {
    return m.sentenciaAplicacion(uneLineas(lineas));
}

int primerId(fb::Statement& q) {
    q.exec();
    const int r = q.eof() || q.field(0u).isNull() ? 0 : q.field(0u).asInt();
    q.close();
    return r;
}

void estatus(TorbSQL& m, const std::string& texto) {
    if (m.fThisLog) m.fThisLog->Estatus(texto, kColorNormal);
}

}  // namespace vx
