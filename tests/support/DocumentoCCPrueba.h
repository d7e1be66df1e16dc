#pragma once
// Receivables documents made the way the ERP's receivables module makes
// them: the document, its import row (a charge's pointing at itself, a
// credit's at the charge it pays, named by concept and folio), the tax line
// of that row, and then the document applied (which queues it).
#include <cstdint>
#include <string>

#include "db/fb/Conexion.h"

namespace vx::pruebas {

struct DocumentoCCPrueba {
    std::string concepto = "Cargo";  // a concept of the stand-in ERP ("Cobro", "Nota de crédito" ...)
    std::string folio = "CG0000001";
    std::string cliente = "CLIENTE DE MOSTRADOR PRUEBA";
    double importe = 1000, impuesto = 160;
    // A credit: the charge it pays.
    std::string cargoConcepto = "Cargo", cargoFolio;
};

// In one transaction; the client must exist. Returns its DOCTO_CC_ID.
std::int64_t haceDocumentoCC(fb::Database& db, const DocumentoCCPrueba& d);

}  // namespace vx::pruebas
