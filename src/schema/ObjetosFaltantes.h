#pragma once
// The procedures, functions and triggers the procedures script creates, and
// which of them a database lacks. A statement that refers to an ERP object an
// older ERP version does not have is skipped by the installer, so a database
// may be complete for its ERP version and still lack some of them.
#include <string>
#include <string_view>
#include <vector>

#include "db/fb/Conexion.h"

namespace vx::esquema {

// Names (upper case) of the procedures, functions and triggers a script
// creates with "CREATE [OR ALTER] PROCEDURE|FUNCTION|TRIGGER".
std::vector<std::string> objetosDeGuion(std::string_view guion);

// Those of the procedures script.
const std::vector<std::string>& objetosDeProcedimientos();

// The ones replication cannot do without: the queue's commit order and the
// functions every capture trigger calls.
const std::vector<std::string>& objetosEsenciales();

// The names of `objetos` that the database has neither as procedure, function
// nor trigger, in their order.
std::vector<std::string> objetosFaltantes(fb::Database& db, const std::vector<std::string>& objetos);

// "A, B, C".
std::string unidos(const std::vector<std::string>& nombres);

}  // namespace vx::esquema
