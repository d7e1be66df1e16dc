// The apply of received rows (the walk itself is AplicaTabla).
#include "engine/TorbSQL.h"
#include "engine/aplicacion/AplicaTabla.h"

namespace vx {

int TorbSQL::guardaDatos(int iTabla, const std::string& tabla, TablaMemoria& DD, const std::string& Indent,
                         int iSucursal, bool enviarMax, int docID, TablaMemoria* mMaster, const std::string& fMaster,
                         int Limite) {
    ParametrosAplicacion p;
    p.iTabla = iTabla;
    p.tabla = tabla;
    p.Indent = Indent;
    p.iSucursal = iSucursal;
    p.enviarMax = enviarMax;
    p.docID = docID;
    p.mMaster = mMaster;
    p.fMaster = fMaster;
    p.Limite = Limite;
    return AplicaTabla(*this, DD, std::move(p)).ejecuta();
}

int TorbSQL::aplicaCatalogo(int iSucursal, int iTabla, const std::string& nombre, TablaMemoria& DD) {
    std::string tabla = nombre;
    if (iTabla < 1000) {
        const auto t = TablaReplicada(nombre, iTabla);
        if (!t) {
            Log("<> El servidor envió una tabla que no se replica: [" + nombre + "]");
            return -1;
        }
        tabla = t->nombre;
    }
    // Ids found for the previous table are not trusted for this one.
    mFKdato.vacia();
    return guardaDatos(iTabla, tabla, DD, "", iSucursal, true, -1, nullptr, "-", 0);
}

}  // namespace vx
