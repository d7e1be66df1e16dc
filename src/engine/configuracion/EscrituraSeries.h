#pragma once
// What the series frame's "Guardar las series" writes into the ERP: the
// applied series of the ticked kinds (of the rows the branch filter shows),
// the concept folios of the chosen ERP branch, the next physical-count and
// requisition folios, and the general series itself. Everything on one
// transaction of the caller, who commits, or rolls back on any error.
#include <cstdint>
#include <set>
#include <string>

#include "db/Registro.h"
#include "db/fb/Conexion.h"
#include "engine/configuracion/SeriesDocumentos.h"

namespace vx::configuracion {

struct SeriesElegidas {
    std::set<std::string> tipos;  // the ticked kinds: "IN" ... "CC", "Vexlor"
    std::string serieGeneral;     // the general series last applied
    std::string folioInventario;  // next physical count, display form
    // The ERP branch whose concept folios are written; 0 writes the
    // concept's folios of every ERP branch.
    std::int64_t sucursalAS = 0;
};

// The settings of the next requisition folio and of the general series.
RutaRegistro folioRequisiciones();
RutaRegistro serieGeneralGuardada();

void escribeSeries(SeriesCargadas& s, const SeriesElegidas& e, fb::Transaction& t);

}  // namespace vx::configuracion
