#include "servidor/DatosSucursal.h"

#include "core/Texto.h"
#include "schema/CatalogoTablas.h"

namespace vx::servidor {

DatosSucursal::DatosSucursal(TorbSQL& sql, TTransport& transporte, int sucursal, Bitacora& bitacora)
    : sql_(sql), transporte_(transporte), sucursal_(sucursal), bitacora_(bitacora) {
    sql_.fOrigenExcluido = sucursal;
    sql_.setOrigen(sucursal);
}

void DatosSucursal::listaTablas() {
    Log("Inicia pasada");
    fb::Statement& lista = sql_.ListaTablasSucursal(sucursal_);
    transporte_.enviaStr("LISTATB");
    transporte_.enviaQuery(&lista, 0, 0, false);
}

void DatosSucursal::envia(const std::vector<std::string>& prm) {
    long long id = -1;
    const bool catalogo = !prm.empty() && esEntero(recorta(prm[0]), id) && id >= 0 && id <= esquema::kUltimoIdCatalogo;
    if (catalogo && sql_.EnviaCatalogo(sucursal_, prm)) return;
    if (!catalogo) Log("<> La sucursal pidió una tabla que el servidor no envía: " + textoComas(prm).substr(0, 80));
    // The branch waits for a dataset: it gets an empty one.
    transporte_.enviaQuery(nullptr, 0, 0, false);
}

void DatosSucursal::marca(const std::vector<std::string>& prm) {
    long long sucursal = -1;
    if (prm.empty() || !esEntero(recorta(prm[0]), sucursal) || sucursal != sucursal_) {
        Log("<> Se ignora una marca que no es de esta sucursal: " + textoComas(prm).substr(0, 80));
        return;
    }
    sql_.MarcaMax(prm);
}

}  // namespace vx::servidor
