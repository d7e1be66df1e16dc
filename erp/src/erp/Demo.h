#pragma once
// Demo data for a stand-in company: warehouses, article groups and lines,
// articles with keys, prices and taxes, clients with their keys and
// addresses, suppliers, cash registers and cashiers, and documents spread
// over 30 days: stock entries, point-of-sale tickets with their lines,
// payments and taxes (applied, so they leave their inventory and receivables
// documents), returns of some tickets and inventory exits.
//
// The size is the number of articles; every other count derives from it
// (demo::Tamano). The business data (names, keys, folios, prices,
// quantities, dates) depend only on the size; the seed changes only the keys
// the rows receive: it moves the key generators (desplazamientoIds) and
// shuffles the order in which each kind of row is written. Two companies made
// with different seeds therefore hold the same business keys under different
// ids.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "db/fb/Conexion.h"
#include "erp/Esquema.h"

namespace vx::erp {

struct OpcionesDemo {
    std::uint32_t semilla = 0;  // 0: the natural order and no shift of the keys
    std::size_t articulos = 100;
    Avance avance;
};

struct ResumenDemo {
    std::map<std::string, std::size_t> filas;  // rows written by the generator, by table
    std::size_t total() const;
};

// Writes the demo data into a company made by creaEmpresa, in one
// transaction; once per database (the second time its keys repeat).
ResumenDemo generaDemo(fb::Database& db, const OpcionesDemo& opciones);

}  // namespace vx::erp
