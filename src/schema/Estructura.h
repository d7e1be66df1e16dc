#pragma once
// The replication structure's SQL scripts, compiled into the program, and how
// they run: statement by statement, each committed, a statement whose object
// already exists (or, for a drop, is already gone) skipped, so every script
// can run again over an existing structure.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/Guion.h"
#include "db/fb/Conexion.h"

namespace vx::esquema {

// Script names in the order an upgrade runs the table part.
inline constexpr std::string_view kTablas = "tablas.sql";
inline constexpr std::string_view kIndices = "indices.sql";
inline constexpr std::string_view kDisparadoresTablas = "disparadores_tablas.sql";
inline constexpr std::string_view kPermisos = "permisos.sql";

// The text of an embedded script (throws std::out_of_range when unknown).
std::string_view textoGuion(std::string_view nombre);

// True when a statement failed only because its object already exists, or,
// for a drop, does not exist: recognised by the Firebird error codes.
bool esObjetoExistente(const fb::Error& e);

// Runs an embedded script on `db` with that rule; any other failure throws.
// `avance` (may be empty) hears of every statement run.
void ejecutaGuion(fb::Database& db, std::string_view nombre,
                  const std::function<void(std::size_t hechas, std::size_t total)>& avance = {});

// Sequences, tables, indexes, their triggers and the grants to the ERP role.
void creaTablas(fb::Database& db);

}  // namespace vx::esquema
