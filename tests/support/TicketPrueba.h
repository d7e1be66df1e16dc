#pragma once
// Point-of-sale tickets made the way the ERP's cash register makes them: the
// ticket with its lines, per-line and per-document taxes, two payments (cash
// and card with its authorisation reference), a serial-numbered line, its
// fiscal folio usage, and then the ERP's apply procedure with the company's
// preferences, which leaves the inventory document (concept 'M'/'m'), the
// receivables document of a named client and their DOCTOS_ENTRE_SIS links.
//
// The catalogues a ticket names are made by business key when missing, so the
// same call on head office and on the branches gives the same names under
// different ids.
#include <cstdint>
#include <string>
#include <vector>

#include "db/fb/Conexion.h"

namespace vx::pruebas {

struct LineaTicket {
    std::string articulo;  // the article's name (made when missing)
    int unidades = 1;
    std::int64_t precioCentavos = 10000;
    std::string serie;  // non-empty: the serial number of the unit sold (the article tracks serials)
};

struct TicketPrueba {
    char tipo = 'V';  // 'V' sale, 'D' return, or any other kind of the point of sale
    std::string folio = "A00000001";
    std::string cliente = "CLIENTE DE MOSTRADOR PRUEBA";  // a named client: the sale leaves a receivable
    std::vector<LineaTicket> lineas = lineasPorOmision();
    // Fiscal folio of series "PVT" used by the ticket (0: no fiscal data).
    std::int64_t folioFiscal = 1;
    // For a return: the key of the sale it returns (linked line by line).
    std::int64_t devuelve = 0;

    // Three lines, the second one a serial-numbered unit.
    static std::vector<LineaTicket> lineasPorOmision();
};

inline constexpr const char* kSerieFolioFiscal = "PVT";
inline constexpr const char* kCajaTicket = "Caja de pruebas";
inline constexpr const char* kCajeroTicket = "CAJERO1";

// The catalogues a ticket like `modelo` names (client, cash register, cashier,
// fiscal folio series, its lines' articles and serials), made when missing.
void preparaCatalogosTicket(fb::Database& db, const TicketPrueba& modelo = {});

// Writes the ticket and applies it in one transaction; returns its DOCTO_PV_ID.
std::int64_t haceTicket(fb::Database& db, const TicketPrueba& ticket);

// The total of the ticket in cents (lines plus 16 % VAT, rounded per document).
std::int64_t totalCentavos(const TicketPrueba& ticket);

// A sales document made the way the ERP's sales module makes it: lines with
// per-line taxes, the document's tax, a due date and a free field, its
// fiscal folio usage (series kSerieFolioFiscal, shared with the point of
// sale as the ERP shares it), the links to the document it comes from (line
// by line) or to the point-of-sale ticket it invoices, and then the ERP's
// apply procedure (inventory and receivables documents for F, D, R, r).
struct DocumentoVentaPrueba {
    char tipo = 'F';  // F invoice, D return, R delivery note, r its return, C quotation, P order
    std::string folio = "F00000001";
    std::string cliente = "CLIENTE DE MOSTRADOR PRUEBA";
    std::vector<LineaTicket> lineas = TicketPrueba::lineasPorOmision();
    std::int64_t folioFiscal = 0;  // 0: no fiscal data
    bool timbrado = false;         // CFDI_CERTIFICADO
    std::int64_t viene = 0;        // DOCTO_VE_ID of the sales document it comes from (0: none)
    std::int64_t ticket = 0;       // DOCTO_PV_ID of the ticket (order) it invoices (0: none)
};

// Writes the document and applies it in one transaction; returns its DOCTO_VE_ID.
std::int64_t haceDocumentoVenta(fb::Database& db, const DocumentoVentaPrueba& doc);

// A sales document as business keys (master, lines, taxes, due dates, free
// field, serials, fiscal usage, links to sales documents, lines and tickets,
// what it produced in inventory and receivables): the same at both ends
// when it arrived whole. Empty when there is no such document.
std::vector<std::string> retratoVenta(fb::Database& db, const std::string& tipo, const std::string& folio);

}  // namespace vx::pruebas
