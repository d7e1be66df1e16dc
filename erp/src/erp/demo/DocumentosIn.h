#pragma once
// Inventory documents of the demo, written unapplied and then applied, as the
// ERP does, so that its triggers move the stock.
#include <cstdint>
#include <string>
#include <vector>

#include "erp/demo/Alta.h"
#include "erp/demo/Valores.h"

namespace vx::erp::demo {

class DocumentosIn {
public:
    DocumentosIn(fb::Transaction& t, ResumenDemo& resumen);

    // `articulos` maps the article numbers of the lines to their keys.
    void escribe(std::int64_t concepto, std::int64_t almacen, const std::string& folio, char naturaleza, double dia,
                 double hora, const std::vector<Partida>& partidas, const std::vector<std::int64_t>& articulos);

private:
    Alta encabezado_;
    Alta partida_;
    fb::Statement aplica_;
};

}  // namespace vx::erp::demo
