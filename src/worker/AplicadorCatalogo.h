#pragma once
// The apply of a catalogue table received in the receive phase.
#include <string>

namespace vx {

class TorbSQL;
class TablaMemoria;

// Applies the rows with the engine (progress and marks to the server); a
// catalogue table the replication catalogue does not hold is refused.
// -2 when the session must end.
int aplicaCatalogo(TorbSQL& sql, int sucursal, int id, const std::string& nombre, TablaMemoria& datos);

}  // namespace vx
