#pragma once
// Values of received rows on their way into statements, and the key value
// lines ("dato") by which rows are looked up, cached and requested: one line
// per value, a date as "<!d!>" and its day number, each line scrambled with
// codificaTexto so that it survives as one printable line.
#include <string>
#include <string_view>
#include <vector>

#include "db/fb/Sentencia.h"
#include "link/TablaMemoria.h"

namespace vx {

inline constexpr std::string_view kMarcaFecha = "<!d!>";

// The key value line of a cell (null cells give an empty value).
std::string lineaDato(CampoMemoria c);
// A key value line readable for log lines ("?" when it cannot be decoded).
std::string lineaLegible(const std::string& linea);
// The lines joined, the text under which a table's key values are cached.
std::string textoDato(const std::vector<std::string>& lineas);
// Sets a parameter from a key value line; false when the line cannot be read.
bool asignaLineaDato(fb::Parametro& p, const std::string& linea);
// Sets a parameter from a cell, typed by the column's kind: exact numbers
// travel as their text, so the server converts them without rounding.
void asignaCelda(fb::Parametro& p, CampoMemoria c);

}  // namespace vx
