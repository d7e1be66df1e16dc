#pragma once
// The stand-in ERP databases: a company database with the ERP's tables,
// keys, procedures, triggers, role and starting data, and the configuration
// database that lists the companies.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "db/fb/Conexion.h"

namespace vx::erp {

// Progress of a long task: what it is doing and how far it is.
using Avance = std::function<void(const std::string& etapa, std::size_t hechas, std::size_t total)>;

struct OpcionesEmpresa {
    // Moves the keys that the starting data receive (see desplazaGeneradores);
    // 0 leaves the generators where a new database has them.
    std::uint32_t semilla = 0;
    Avance avance;
};

// Creates the company's objects and starting data in the database of `db`, a
// new, empty ISO8859_1 database, connected as its owner (the work runs on a
// second attachment with the same parameters). Throws fb::Error naming the
// script and line of a failing statement.
void creaEmpresa(fb::Database& db, const OpcionesEmpresa& opciones = {});

// Creates the table of companies in `db`, a new, empty database, and lists
// the given company names (the company files without ".fdb").
void creaConfiguracion(fb::Database& db, const std::vector<std::string>& empresas);

// How far a seed moves the key generators ID_CATALOGOS and ID_DOCTOS:
// 1000 times the seed modulo 1000, so that databases made with different
// seeds give the same rows different keys.
std::int64_t desplazamientoIds(std::uint32_t semilla);
void desplazaGeneradores(fb::Database& db, std::uint32_t semilla);

}  // namespace vx::erp
