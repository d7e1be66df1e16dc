// Whole documents: the facade's entry points over engine/documentos.
#include "engine/TorbSQL.h"
#include "link/TablaMemoria.h"

namespace vx {

void TorbSQL::EnviaPV(int, int) { Log("<> Punto de Venta: envío en construcción"); }

void TorbSQL::RecibePV(int, TablaMemoria&, bool) { Log("<> Punto de Venta: recepción en construcción"); }

void TorbSQL::EnviaRDetalle(int, const std::string&, const std::string&, const TListaUQ*) {}

void TorbSQL::EnviaRDetalle(const std::vector<std::string>&) {}

std::string TorbSQL::NombrePV(const std::string& Tipo, std::string& idIN) {
    idIN.clear();
    return "[" + Tipo + "]";
}

int TorbSQL::ID_doctoPV(const std::string&, const std::string&, bool& Cancelado, double& FechaC) {
    Cancelado = false;
    FechaC = 0;
    return -1;
}

}  // namespace vx
