#pragma once
// The program's values in the ERP's own settings tree REGISTRY, under the
// root folder "PreferenciasEmpresa": the next physical-inventory folio.
#include <string>

#include "db/fb/Conexion.h"

namespace vx {

// Writes SIG_FOLIO_INVFIS (the folio in its padded form) and
// FOLIO_AUTOM_INVFIS = 'S'; the caller commits.
void escribeFolioInventarioFisico(fb::Transaction& t, const std::string& folio);
// The stored SIG_FOLIO_INVFIS (empty when missing).
std::string leeFolioInventarioFisico(fb::Transaction& t);

}  // namespace vx
