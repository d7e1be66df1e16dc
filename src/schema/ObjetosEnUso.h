#pragma once
// The report of who holds the objects an upgrade could not change: the first
// line names the object of the failing statement, then who is connected (or,
// when the error names the blocking transaction, who owns it).
#include <string>

#include "db/fb/Conexion.h"
#include "db/fb/Error.h"

namespace vx::esquema {

// True for the errors that mean "another connection holds it": lock conflict,
// failed metadata update, object in use (by Firebird error code).
bool esObjetoBloqueado(const fb::Error& e);

// `sentencia` is the failing statement text (or "PROCEDURE X", "TRIGGER X").
std::string reporteObjetosEnUso(fb::Database& db, const std::string& sentencia, const fb::Error& e);

}  // namespace vx::esquema
