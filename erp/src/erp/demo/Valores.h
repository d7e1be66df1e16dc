#pragma once
// The business content of the demo data: how many of each thing a demo of a
// given size holds, and the names, keys, prices, quantities, folios and dates
// of each one. Every value depends only on the size and the row's number, so
// two demos of one size hold the same business data whatever their seed.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vx::erp::demo {

struct Tamano {
    explicit Tamano(std::size_t articulos);

    std::size_t articulos;
    std::size_t grupos;           // article groups, 3 lines each
    std::size_t almacenes;        // besides the company's main warehouse
    std::size_t clientes;
    std::size_t proveedores;
    std::size_t cajas;            // cash registers, one cashier each
    std::size_t ventas;           // point-of-sale tickets
    std::size_t devoluciones;     // returns of every 25th ticket
    std::size_t salidas;          // inventory exits by adjustment
    std::size_t dias = 30;        // documents spread over these days
    std::size_t lineas() const { return grupos * 3; }
    std::size_t almacenesTotales() const { return almacenes + 1; }
};

// A line of a document: the article's number and its units.
struct Partida {
    std::size_t articulo;
    std::int64_t unidades;
};

// Article i (from 0).
std::string nombreArticulo(std::size_t i);
std::string claveArticulo(std::size_t i);   // "A0000123"
std::string codigoBarras(std::size_t i);    // 13 digits, only for even i
std::int64_t precioCentavos(std::size_t i); // list price
std::int64_t costoCentavos(std::size_t i);  // last purchase cost, 55 to 75 % of the price
std::size_t lineaDeArticulo(std::size_t i, const Tamano& t);

std::string nombreGrupo(std::size_t g);
std::string nombreLinea(std::size_t l);
std::string nombreAlmacen(std::size_t a);   // a from 1: "Bodega 1" ...

std::string nombreCliente(std::size_t i);
std::string claveCliente(std::size_t i);    // "C000042"
std::string calleCliente(std::size_t i);
std::string nombreProveedor(std::size_t i);
std::string claveProveedor(std::size_t i);  // "P00007"

std::string nombreCaja(std::size_t c);      // "Caja 1" ...
std::string usuarioCajero(std::size_t c);   // "CAJERO1" ...
std::string serieCaja(std::size_t c);       // "A", "B" ...

// A folio: series letters and a number padded with zeros to 9 characters.
std::string folio(const std::string& serie, std::size_t numero);

// Day number (days since 1899-12-30) of day `d` of the demo, and the time of
// the document `i` of that day as a fraction of a day.
double diaDemo(std::size_t d);
double horaDemo(std::uint64_t serie, std::size_t i);

}  // namespace vx::erp::demo
