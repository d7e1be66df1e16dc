#pragma once
// Purchase documents made the way the ERP's purchases module makes them: the
// document with its lines, supplier address, taxes and due dates, a supplier
// invoice and an attachment, then the ERP's apply procedure, which leaves the
// payables charge (or credit, for a return) and, for a purchase, the
// inventory entry, with their DOCTOS_ENTRE_SIS links. The supplier and the
// articles are made by name when missing, so the same call on two databases
// gives the same names under different ids.
#include <cstdint>
#include <string>

#include "db/fb/Conexion.h"

namespace vx::pruebas {

inline constexpr const char* kProveedorCompra = "PROVEEDOR DE PRUEBAS";

struct CompraPrueba {
    char tipo = 'C';  // 'C' purchase, 'R' reception, 'D' return, 'O' order
    std::string folio = "C00000001";
    std::string folioProveedor = "FP-1";
    int lineas = 3;                         // articles "ARTICULO COMPRA 1" ...
    std::int64_t precioCentavos = 2500;     // unit price of each line (units: the line's number)
    std::int64_t fuente = 0;                // the purchase document it comes from (linked line by line)
};

// Writes the purchase and applies it in one transaction; returns its DOCTO_CM_ID.
std::int64_t haceCompra(fb::Database& db, const CompraPrueba& compra);

// A payment of `importeCentavos` to the supplier's payables charge of that
// folio (concept "Pago", folio `folioPago`); returns its DOCTO_CP_ID.
std::int64_t pagaCargo(fb::Database& db, const std::string& folioCargo, const std::string& folioPago,
                       std::int64_t importeCentavos);

// The catalogues a purchase names (supplier and articles), made when missing.
void preparaCatalogosCompra(fb::Database& db, int lineas = 10);

}  // namespace vx::pruebas
