#pragma once
// One general series given to a company's document kinds ("Aplicar" of the
// series frame): every concept of inventories, payables and receivables gets
// it; each cash register the next series after the register before it; each
// document type of purchases and sales the series, and a second row of the
// same type (another branch, another invoicing mode) the next one. Then the
// applied lists become the rows that `GuardaSeries` writes, so the frame and
// head office's series reach the ERP through the same code.
#include <memory>
#include <set>
#include <string>

#include "engine/configuracion/SeriesDocumentos.h"

namespace vx::configuracion {

// The kinds in the frame's order of application.
inline constexpr const char* kTiposSerie[] = {"IN", "PV", "CM", "VE", "CP", "CC"};

// The series after `s` (blanks removed): "Z" gives "AA", "AZ" "BA", "ZZ"
// "AAA", "AZZ" "BAA"; after "ZZZ" comes "Error"; any other length stays.
std::string siguienteSerie(std::string s);

// The general series as typed: blanks, tabs and line ends removed.
std::string serieGeneral(const std::string& escrita);

// The next physical-count or requisition folio under the general series
// (display form: the series followed by the number, "1" when it has none).
std::string folioConSerie(const std::string& folio, const std::string& serie);

// Gives `serie` to the lists of the `tipos` chosen. Returns the message
// that stops it (a register past "ZZZ"), empty when done.
std::string aplicaSerieGeneral(SeriesCargadas& s, const std::string& serie, const std::set<std::string>& tipos);

// The rows (kind, key, series, id) of the chosen kinds, with the general
// series ("GR"), the physical-count folio's ("IF") and the requisition
// folio's ("RQ").
std::unique_ptr<TablaMemoria> filasSeries(SeriesCargadas& s, const std::string& serie,
                                          const std::set<std::string>& tipos);

}  // namespace vx::configuracion
