/*
 * Helpers for the simple families: reading a number from the master row, which defaults to 0, and
 * deleting the rows of the local copy by its id.
 */
#include "engine/documentos/FamiliaSencilla.h"

#include "engine/documentos/RecepcionDocumentos.h"
#include "link/TablaMemoria.h"

namespace vx {

double FamiliaSencilla::numeroCampo(const DocumentoRecibido& d, const std::string& campo) {
    const int i = d.maestro->indiceCampo(campo);
    // Both an unknown column and a master past its last row give 0.
    if (i < 0 || d.maestro->eof()) return 0;
    const CampoMemoria c = d.maestro->campo(static_cast<std::size_t>(i));
    return c.isNull() ? 0 : c.asDouble();
}

bool FamiliaSencilla::borraLocal(RecepcionDocumentos& r, const DocumentoRecibido& d, const std::vector<std::string>& sql) {
    // With no local copy, nothing runs and the result is still true.
    if (d.idLocal <= 0) return true;
    fb::Statement& q = r.sentencia(sql);
    q.param("id").setInt(d.idLocal);
    q.exec();
    return true;
}

}  // namespace vx
