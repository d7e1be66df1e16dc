#pragma once
// Transfers between branches made the way the ERP makes them: at the sending
// branch the transfer with its lines (one of them a serial-numbered unit
// with its breakdown) and its inventory exit (concept "STR"); at the
// receiving branch the reception: received quantities, the status
// confirmed and its inventory entry (concept "ETR") of what arrived. Each
// inventory document is kept in the transfer's DOCTO_IN_ID. The articles
// are those of preparaCatalogosTicket, so they exist everywhere by name.
#include <cstdint>
#include <map>
#include <string>

#include "db/fb/Conexion.h"

namespace vx::pruebas {

struct TraspasoPrueba {
    std::string folio = "T00000001";
    int origen = 0, destino = 0;
    // Article name and units sent; the serial article sends its one unit.
    std::map<std::string, int> lineas = {
        {"Martillo de pruebas", 4}, {"Taladro con serie de pruebas", 1}, {"Clavos de pruebas", 30}};
};

inline constexpr const char* kSerieTraspaso = "SER-0001";

// Writes the transfer and its inventory exit at its origin; its local id.
std::int64_t haceTraspaso(fb::Database& db, const TraspasoPrueba& t);

// The reception at the destination of the transfer with that origin and
// folio: `faltantes` units less of each article named, status "F", and the
// inventory entry of what arrived.
void recibeTraspaso(fb::Database& db, int origen, const std::string& folio,
                    const std::map<std::string, int>& faltantes);

// The units of the inventory document a transfer made at this database
// (its DOCTO_IN_ID), "" when it has none; and how many such documents exist.
std::string unidadesInventario(fb::Database& db, int origen, const std::string& folio);

}  // namespace vx::pruebas
