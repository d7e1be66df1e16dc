#pragma once
// Point-of-sale tickets of the demo: the ticket, its lines at list price, its
// one payment and its VAT.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "erp/demo/Alta.h"
#include "erp/demo/Valores.h"

namespace vx::erp::demo {

struct Ticket {
    char tipo;  // 'V' sale, 'D' return
    std::string folio;
    std::int64_t caja, cajero, cliente, almacen, formaCobro;
    double dia, hora;
    std::vector<Partida> partidas;
};

class Tickets {
public:
    Tickets(fb::Transaction& t, ResumenDemo& resumen, std::int64_t moneda, std::int64_t iva);

    // Writes the ticket; returns its key and the key of its first line.
    // `articulos` maps the article numbers of the lines to their keys.
    std::pair<std::int64_t, std::int64_t> escribe(const Ticket& t, const std::vector<std::int64_t>& articulos);

private:
    std::int64_t escribePartidas(std::int64_t docto, const Ticket& t, const std::vector<std::int64_t>& articulos);

    std::int64_t moneda_, iva_;
    Alta encabezado_, partida_, cobro_, impuesto_;
};

}  // namespace vx::erp::demo
