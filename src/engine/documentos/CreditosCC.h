#pragma once
// Credits that paid a receivables charge removed for a replacement: kept
// so they can pay the charge's new copy.
#include <string>
#include <vector>

namespace vx {

// A tax line of a kept credit's import row.
struct ImpuestoCreditoCC {
    int impuesto = 0;
    double importe = 0, pctjeImpuesto = 0, monto = 0;
};

struct CreditoCC {
    int doctoCC = 0;  // the paying document
    std::string folio;
    double fecha = 0;
    std::string cancelado, aplicado, estatus, tipoImpte;
    double importe = 0, impuesto = 0, ivaRetenido = 0, isrRetenido = 0, dsctoPpag = 0, pctjeComisCob = 0;
    int acreditado = 0;  // the charge it paid
    int importeId = 0;   // its import row (the key of its tax lines)
    std::vector<ImpuestoCreditoCC> impuestos;
};

}  // namespace vx
