#pragma once
// Small helpers the document code shares: statements on the document's
// transaction and one-value look-ups.
#include <map>
#include <string>
#include <vector>

namespace vx {

class TorbSQL;
namespace fb {
class Statement;
}

// A statement of the apply (the document's transaction), prepared once per text.
fb::Statement& sentencia(TorbSQL& m, const std::vector<std::string>& lineas);
// Runs a look-up with its parameters set: the first column of its first
// row, 0 when none or null.
int primerId(fb::Statement& q);
// The company preferences (REGISTRY, PreferenciasEmpresa) that have a value.
std::map<std::string, std::string> preferenciasEmpresa(TorbSQL& m);
// The owner's status line.
void estatus(TorbSQL& m, const std::string& texto);

}  // namespace vx
