// The answer to the server's "ENVIA" 1004: the branch's stock totals whose
// queue rows the server has not acknowledged yet.
#include <string>

#include "db/ConfigCliente.h"
#include "engine/TorbSQL.h"
#include "link/Transport.h"

namespace vx {

void TorbSQL::EnviaExistencias(int iSucursal) {
    Log("Enviando existencias");
    TStart();
    const int marca = getMaxTabla(iSucursal, 1004);
    // A bounded setting, spliced as a number.
    const int limite = ConfigCliente().maximoExistencias;
    auto q = creaQueryTemporal(false, "qExistencias");
    std::vector<std::string> sql{
        "select first " + std::to_string(limite) +
            " vexlor_orden, null D_NOMBRE1, null D_NOMBRE2, null D_ID1, null D_ID2, null D_ID3, null D_ID4, 'U' D_TIPO,",
        "  a.nombre articulo_id_1, sucursal_id, d.existencia, d.costo", "from orb_existencias d",
        "  join articulos a on a.articulo_id=d.articulo_id",
        "  join orb_sync_id x on x.tabla_id=1004 and x.id=d.articulo_id and x.id2=d.sucursal_id",
        "where x.vexlor_orden<=:w"};
    if (marca > 0) sql.push_back("  and x.vexlor_orden>:m");
    // In mark order, so that the mark the server acknowledges for a batch
    // never passes a total that was left for the next one.
    sql.push_back("order by x.vexlor_orden");
    q->setSQL(sql);
    q->param("w").setInt64(marcaDeLaPasada());
    if (marca > 0) q->param("m").setInt(marca);
    if (!eTsp) return;
    eTsp->OpenQuery(*q, true);
    eTsp->enviaQuery(q.get(), 0, 0, false, anotaFilas(1004));
}

}  // namespace vx
