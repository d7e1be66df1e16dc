/*
 * Answers head office's configuration request. A failed structure check sends "no" with its
 * message split into lines and stops. Otherwise it sends, in order, "si", the settings, the
 * replication tree, the three prefixed folios and each series list.
 */
#include "worker/FaseConfiguracion.h"

#include "core/Texto.h"
#include "db/Util.h"
#include "engine/TorbSQL.h"
#include "engine/configuracion/SeriesDocumentos.h"
#include "link/Transport.h"
#include "schema/VerificaBase.h"

namespace vx {

std::string FaseConfiguracion::ajuste(const std::string& sistema, const std::string& ventana, const std::string& dato) {
    std::string valor;
    sql_.Registro("", sistema, ventana, dato, valor, true);
    return valor;
}

void FaseConfiguracion::responde() {
    sql_.Log("Enviando: La configuración de la sucursal.");
    std::string mensaje;
    if (esquema::VerificaBase(sql_.fbDB, mensaje) != 0) {
        sql_.Log(" <> " + mensaje);
        auto lineas = divideLineas(mensaje);
        // Each line of the check's message becomes one parameter of the "no" answer.
        tsp_.enviaStr("no", lineas);
        return;
    }
    tsp_.enviaStr("si");
    sql_.enviaConfig(0);
    tsp_.enviaQuery(sql_.arbolReplicacion().get(), 0, 0, false);
    auto series = configuracion::CargaSeries(sql_.fbDB, sql_.tranView());
    std::vector<std::string> folios{
        "IF-" + series.folioInventario,
        "RQ-" + FolioVisible(ajuste("Inventarios", "Traspasos", "FolioCons de requerimientos")),
        "GR-" + ajuste("Vexlor", "", "serie_general_documentos")};
    tsp_.enviaStr("folios", folios);
    for (auto& lista : series.listas) tsp_.enviaDataSet(*lista, 0, 0);
}

}  // namespace vx
