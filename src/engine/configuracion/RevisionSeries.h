#pragma once
// The checks the series frame runs before it writes the applied series:
// two cash registers must not give one document type the same series, the
// next physical-count folio must keep the folio's shape, and no two sales
// folio rows of one document type may share a series (their folios would
// collide once the documents replicate).
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/configuracion/SeriesDocumentos.h"

namespace vx::configuracion {

// A check that stops the save: the kind whose tab shows it, the first
// offending row of that kind's list (none for the physical-count folio) and
// the message.
struct FallaSeries {
    std::string tipo;
    std::optional<std::size_t> fila;
    std::string mensaje;
};

// The physical-count folio without blanks: at most three letters, then no
// letter at all.
bool folioInventarioValido(std::string_view folio);

// The first register row whose document type and series a row of another
// register also has.
std::optional<std::size_t> serieRepetidaEnCajas(SeriesCargadas& s);

// The first sales row, of those the branch filter shows, whose document
// type and series another folio row also has.
std::optional<std::size_t> serieRepetidaEnVentas(SeriesCargadas& s);

// A document type with more than one folio row among the rows the branch
// filter shows (purchases or sales; in sales invoices and returns, "F" and
// "D", have a row per invoicing mode and do not count).
bool tipoRepetido(SeriesCargadas& s, ListaSeries lista);

// The checks of the ticked kinds `tipos`, in the order registers,
// physical-count folio, sales; the first that fails.
std::optional<FallaSeries> revisaSeries(SeriesCargadas& s, const std::set<std::string>& tipos,
                                        std::string_view folioInventario);

}  // namespace vx::configuracion
