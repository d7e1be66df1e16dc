#pragma once
// The document series of a company: the ERP's folio rows in the six lists
// that the configuration answer sends to head office (the series frame of
// the configuration window shows the same lists), and the new series head
// office sends (table 2001), written into the ERP's folio tables.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Bitacora.h"
#include "db/fb/Conexion.h"
#include "db/fb/Sentencia.h"
#include "link/TablaMemoria.h"

namespace vx::configuracion {

// The six lists, in the order they travel.
inline constexpr std::array<const char*, 6> kListasSeries{"mFoliosCajas", "mConceptosIN", "mDocsCom",
                                                          "mDocsVen",     "mConceptosCP", "mConceptosCC"};

// Where each list sits in `SeriesCargadas::listas`.
enum ListaSeries : std::size_t { Cajas, ConceptosIN, Compras, Ventas, ConceptosCP, ConceptosCC };

// The concepts' lists: kind, the ERP's concept table and its id column.
struct ConceptoSeries {
    const char* sistema;
    const char* tabla;
    const char* id;
    ListaSeries lista;
};
inline constexpr ConceptoSeries kConceptosSeries[] = {{"IN", "conceptos_in", "concepto_in_id", ConceptosIN},
                                                      {"CP", "conceptos_cp", "concepto_cp_id", ConceptosCP},
                                                      {"CC", "conceptos_cc", "concepto_cc_id", ConceptosCC}};

struct SeriesCargadas {
    std::array<std::unique_ptr<TablaMemoria>, 6> listas;  // in kListasSeries' order
    std::string folioInventario;                          // next physical count, display form
    // The ERP keeps concept folios per ERP branch (table FOLIOS_CONCEPTOS).
    bool foliosConceptos = false;
    // The ERP branch whose rows the lists other than the registers' show;
    // 0 shows every branch's rows.
    std::int64_t sucursal_id = 0;

    // The rows of `lista` that the branch filter shows, in list order.
    std::vector<std::size_t> filasVisibles(ListaSeries lista) const;
};

// The six lists, empty.
SeriesCargadas seriesVacias();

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
    // Commit after each kind (head office's series); false leaves the whole
    // save to the caller's one commit or rollback (the series frame).
    bool comprometePorTipo = true;
};

// Walks the received rows (kind, key, series, id; the rows of one kind
// together) and writes each kind's series; rows of unknown kinds are
// skipped. Throws the database's error (the caller rolls back).
void GuardaSeries(TablaMemoria& mSeries, const DestinoSeries& destino);

}  // namespace vx::configuracion
