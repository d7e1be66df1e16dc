#pragma once
// The columns of a received master row by name, as the transfer and
// requisition receives read them: a text trimmed (empty when absent or
// null), a whole number checked (the wire's text is never taken as it
// comes), a cell into a statement's parameter.
#include <string>

namespace vx {
class TablaMemoria;
namespace fb {
class Parametro;
}
}  // namespace vx

namespace vx::traspasos {

std::string campo(TablaMemoria& t, const char* nombre);
// Throws with the column's name when it is not a 32-bit whole number.
int entero(TablaMemoria& t, const char* nombre);
// Null when the row has no such column.
void asignaPorNombre(fb::Parametro& p, TablaMemoria& t, const char* nombre);

}  // namespace vx::traspasos
