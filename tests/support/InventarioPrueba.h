#pragma once
// Inventory documents and physical counts made the way the ERP's inventory
// module makes them: the document written unapplied with its lines and
// serial units, then applied (the ERP's triggers move the stock); a count
// with its counted lines, not applied. Articles and serial units are made
// by business key when missing, so the same call at head office and at the
// branches gives the same names under different ids. Everything goes in
// the company's default warehouse.
#include <cstdint>
#include <string>
#include <vector>

#include "db/fb/Conexion.h"

namespace vx::pruebas {

struct LineaInventario {
    std::string articulo;
    double unidades = 1;
    double costoUnitario = 10;
    std::string serie;  // non-empty: one serial-numbered unit (the article tracks serials)
};

struct DocumentoInventario {
    std::string concepto = "Entrada por ajuste";  // its nature (entry or exit) comes from the concept
    std::string folio = "EA0000001";
    std::vector<LineaInventario> lineas;
};

// The articles and serial units the lines name, made when missing (a line's
// cost is the article's last purchase cost when it is made).
void preparaCatalogosInventario(fb::Database& db, const std::vector<LineaInventario>& lineas);

// Writes and applies the document in one transaction; its DOCTO_IN_ID.
std::int64_t haceDocumentoIN(fb::Database& db, const DocumentoInventario& doc);

struct TomaInventario {
    std::string folio = "TF0000001";
    std::vector<LineaInventario> conteos;  // counted units per article
};

// Writes the count, not applied; its DOCTO_INVFIS_ID.
std::int64_t haceToma(fb::Database& db, const TomaInventario& toma);

// The stock of an article in the default warehouse (EXIVAL_ART).
double existencia(fb::Database& db, const std::string& articulo);

}  // namespace vx::pruebas
