#include "servidor/RutaTraspasos.h"

#include "core/Texto.h"
#include "engine/FamiliasServidas.h"

namespace vx::servidor {

void RutaTraspasos::marca(const std::vector<std::string>& prm, Bitacora& bitacora) {
    long long sucursal = -1, tabla = 0;
    if (prm.size() < 5 || !esEntero(recorta(prm[0]), sucursal) || sucursal != sucursal_ ||
        !esEntero(recorta(prm[1]), tabla) || (tabla != kIdTraspasos && tabla != kIdRequerimientos)) {
        bitacora.Log("<> Se ignora una marca de traspaso inválida: " + textoImprimible(textoComas(prm), 80));
        return;
    }
    // Head office's copy is not the sender's: only the branch's mark moves.
    std::vector<std::string> max{prm[0], prm[1], prm[2], prm[4]};
    sql_.MarcaMax(max);
}

}  // namespace vx::servidor
