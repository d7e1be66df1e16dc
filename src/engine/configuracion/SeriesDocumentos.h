#pragma once
// The document series of a company: the ERP's folio rows in the six lists
// that the configuration answer sends to head office (the series frame of
// the configuration window shows the same lists), and the new series head
// office sends (table 2001), written into the ERP's folio tables.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/Bitacora.h"
#include "db/fb/Conexion.h"
#include "db/fb/Sentencia.h"
#include "link/TablaMemoria.h"

namespace vx::configuracion {

// The six lists, in the order they travel.
inline constexpr std::array<const char*, 6> kListasSeries{"mFoliosCajas", "mConceptosIN", "mDocsCom",
                                                          "mDocsVen",     "mConceptosCP", "mConceptosCC"};

struct SeriesCargadas {
    std::array<std::unique_ptr<TablaMemoria>, 6> listas;  // in kListasSeries' order
    std::string folioInventario;                          // next physical count, display form
};

// CargaSeries: reads the lists with `t`, a transaction on the company
// database `db`.
SeriesCargadas CargaSeries(fb::Database& db, fb::Transaction& t);

// The folio with its leading letters replaced by the leading letters of
// `serie` (the rest kept), in the padded form of 9 characters.
std::string reemplazaSerie(std::string_view folio, std::string_view serie);

// How a received series dataset reaches the ERP: the statements run on `t`
// (committed after each kind), the requisition folio is read and written
// through `folioRequisiciones` (the setting "FolioCons de requerimientos").
struct DestinoSeries {
    fb::Transaction& t;
    std::function<std::string()> leeFolioRequisiciones;
    std::function<void(const std::string&)> guardaFolioRequisiciones;
    Bitacora* log = nullptr;
};

// Walks the received rows (kind, key, series, id; the rows of one kind
// together) and writes each kind's series; rows of unknown kinds are
// skipped. Throws the database's error (the caller rolls back).
void GuardaSeries(TablaMemoria& mSeries, const DestinoSeries& destino);

}  // namespace vx::configuracion
