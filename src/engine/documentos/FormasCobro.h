#pragma once
// The payment forms of a document (FORMAS_COBRO_DOCTOS), received as FMC
// rows (document id, payment form name as FORMA_COBRO_ID_1, account,
// module, reference): the document's previous forms are replaced; a form
// missing here is requested from the sender.
#include <string>

namespace vx {

class TorbSQL;
class TablaMemoria;

// The detail query that sends them (parameter ID: the document of the
// master table `tabla`, a constant of the calling family).
std::string consultaFormasCobro(TorbSQL& m, const std::string& tabla);
// False when a form could not be found (the document fails).
bool GuardaFormasCobroDoctos(TorbSQL& m, int iSucursal, TablaMemoria& M, const std::string& tabla, int ID);

}  // namespace vx
