/*
 * Produces the demo's content deterministically from a row number. Word-list picks and prices come
 * from azar, with a separate Serie for each kind of value. Keys and codes are the number padded
 * with zeros, and lists that run out repeat with a numeric suffix. Tamano derives its counts from
 * the article count using floors and caps. Dates are a fixed day plus an offset, and times are
 * fractions of a day.
 */
#include "erp/demo/Valores.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/FechaHora.h"
#include "erp/demo/Azar.h"

namespace vx::erp::demo {
namespace {

// Series of the pseudo-random values, one per kind of value.
enum Serie : std::uint64_t { kProducto = 11, kMaterial, kMedida, kPrecio, kCosto, kNombre, kApellido, kCalle, kHora };

constexpr std::array kProductos = {"Tornillo", "Tuerca", "Rondana", "Clavo",    "Taquete", "Martillo", "Desarmador",
                                   "Pinza",    "Llave",  "Brocha",  "Cinta",    "Foco",    "Cable",    "Contacto",
                                   "Apagador", "Tubo",   "Codo",    "Pegamento", "Lija",   "Cerradura"};
constexpr std::array kMateriales = {"de acero", "galvanizado", "de latón", "de cobre", "de PVC",
                                    "cromado", "de aluminio", "reforzado", "industrial", "económico"};
constexpr std::array kMedidas = {"1/8", "1/4", "3/8", "1/2", "3/4", "1 pulgada", "chico", "mediano", "grande"};
constexpr std::array kGrupos = {"Ferretería", "Plomería", "Electricidad", "Pinturas",   "Herramientas",
                                "Jardinería", "Tlapalería", "Cerrajería",  "Construcción", "Limpieza"};
constexpr std::array kSublineas = {"básica", "profesional", "importada"};
constexpr std::array kNombres = {"María", "José",   "Guadalupe", "Juan",   "Ana",  "Luis",  "Rosa",
                                 "Carlos", "Sofía", "Miguel",    "Lucía",  "Jorge", "Elena", "Pedro"};
constexpr std::array kApellidos = {"Hernández", "García",  "Martínez", "López",  "González", "Pérez", "Rodríguez",
                                   "Sánchez",   "Ramírez", "Cruz",     "Flores", "Gómez",    "Ibáñez", "Núñez"};
constexpr std::array kCalles = {"Av. Juárez", "Calle Hidalgo", "Av. Revolución", "Calle Morelos", "Av. Patria",
                                "Calle Independencia", "Av. Vallarta", "Calle Allende"};

// Picks an entry by taking azar of the series and index modulo the list size, so one i can land on
// different entries in different series.
template <std::size_t N>
const char* elige(const std::array<const char*, N>& lista, Serie serie, std::size_t i) {
    return lista[azar(serie, i) % N];
}

// Pads n with zeros to at least digitos characters, and wider numbers keep all their digits:
// claveArticulo(122) gives A followed by 0000123.
std::string conNumero(const std::string& prefijo, std::size_t n, int digitos) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*zu", digitos, n);
    return prefijo + buf;
}

// Lists of names repeat with a number once used up: "Ferretería", ..., "Ferretería 2".
template <std::size_t N>
std::string ciclico(const std::array<const char*, N>& lista, std::size_t i) {
    // With 10 groups, i = 12 gives "Electricidad 2", since 12 % 10 = 2 and 12 / 10 + 1 = 2; any i
    // below N gets no suffix.
    const std::string base = lista[i % N];
    return i < N ? base : base + " " + std::to_string(i / N + 1);
}

}  // namespace

// For n = 1000 this gives 1000 articles, 5 groups, 1 extra warehouse, 500 clients, 50 suppliers, 2
// registers, 500 tickets, 20 returns and 50 exits. For n = 0 it takes 1 article, and the floors
// give 2 groups, 5 clients, 10 tickets and no returns.
Tamano::Tamano(std::size_t n)
    : articulos(std::max<std::size_t>(n, 1)),
      grupos(std::clamp<std::size_t>(articulos / 200, 2, 50)),
      almacenes(std::min<std::size_t>(1 + articulos / 5000, 5)),
      clientes(std::max<std::size_t>(articulos / 2, 5)),
      proveedores(std::max<std::size_t>(articulos / 20, 2)),
      cajas(std::min<std::size_t>(2 + articulos / 10000, 6)),
      ventas(std::max<std::size_t>(articulos / 2, 10)),
      devoluciones(ventas / 25),
      salidas(std::max<std::size_t>(articulos / 20, 2)) {}

std::string nombreArticulo(std::size_t i) {
    return std::string(elige(kProductos, kProducto, i)) + " " + elige(kMateriales, kMaterial, i) + " " +
           elige(kMedidas, kMedida, i) + conNumero(" #", i + 1, 6);
}
std::string claveArticulo(std::size_t i) { return conNumero("A", i + 1, 7); }
std::string codigoBarras(std::size_t i) { return conNumero("750", i + 1, 10); }
// Prices run from 500 to 250499 centavos.
std::int64_t precioCentavos(std::size_t i) { return 500 + static_cast<std::int64_t>(azar(kPrecio, i) % 250000); }
std::int64_t costoCentavos(std::size_t i) {
    // The factor is 55 to 75 percent, truncated: a price of 1000 with factor 60 costs 600.
    return precioCentavos(i) * (55 + static_cast<std::int64_t>(azar(kCosto, i) % 21)) / 100;
}
std::size_t lineaDeArticulo(std::size_t i, const Tamano& t) { return i % t.lineas(); }

std::string nombreGrupo(std::size_t g) { return ciclico(kGrupos, g); }
// Line l belongs to group l / 3, so l = 7 is group 2 with "profesional".
std::string nombreLinea(std::size_t l) { return nombreGrupo(l / 3) + " " + kSublineas[l % 3]; }
std::string nombreAlmacen(std::size_t a) { return "Bodega " + std::to_string(a); }

std::string nombreCliente(std::size_t i) {
    // The second surname draws on index i + 7919, a different draw from the first, though both can
    // still match.
    return std::string(elige(kNombres, kNombre, i)) + " " + elige(kApellidos, kApellido, i) + " " +
           elige(kApellidos, kApellido, i + 7919) + conNumero(" ", i + 1, 5);
}
std::string claveCliente(std::size_t i) { return conNumero("C", i + 1, 6); }
std::string calleCliente(std::size_t i) {
    return std::string(elige(kCalles, kCalle, i)) + " " + std::to_string(100 + azar(kCalle, i) % 3900);
}
std::string nombreProveedor(std::size_t i) {
    return "Distribuidora " + std::string(elige(kApellidos, kApellido, i + 104729)) + conNumero(" ", i + 1, 4);
}
std::string claveProveedor(std::size_t i) { return conNumero("P", i + 1, 5); }

std::string nombreCaja(std::size_t c) { return "Caja " + std::to_string(c + 1); }
std::string usuarioCajero(std::size_t c) { return "CAJERO" + std::to_string(c + 1); }
// Register c gets the letter 'A' + c; with at most 6 registers that is A to F.
std::string serieCaja(std::size_t c) { return std::string(1, static_cast<char>('A' + c)); }

std::string folio(const std::string& serie, std::size_t numero) {
    // The number fills whatever the series leaves of 9 characters: folio("AB", 42) is AB0000042.
    return conNumero(serie, numero, 9 - static_cast<int>(serie.size()));
}

double diaDemo(std::size_t d) { return diaNumero(FechaCivil{2024, 1, 2}) + static_cast<double>(d); }
double horaDemo(std::uint64_t serie, std::size_t i) {
    // From 8:00 to 19:59, to the second.
    const auto segundos = 8 * 3600 + azar(kHora ^ serie, i) % (12 * 3600);
    return static_cast<double>(segundos) / 86400.0;
}

}  // namespace vx::erp::demo
