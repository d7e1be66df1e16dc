#pragma once
// Debug reports of statements: what ran, on which transaction, with which
// parameter values. Parameters named like a password are shown as "***".
#include <string>

#include "db/fb/Sentencia.h"

namespace vx {

// "+ i: NAME = [value]" lines, one per parameter, each ended by CR LF.
std::string lineasParametros(fb::Statement& q);

// The report of the transport: date and time, the note and an empty line when
// given, "Query: " name, the text, the parameters.
std::string reporteSentencia(fb::Statement& q, const std::string& nota);

// The report of the replication engine: the program version and the date and
// time, the note, "Query: " name " - " the transaction, the text, the parameters.
std::string reporteSentenciaMotor(fb::Statement& q, const std::string& nota);

}  // namespace vx
