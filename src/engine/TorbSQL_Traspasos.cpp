// Transfers between branches: the facade's entry points over engine/traspasos.
#include "engine/TorbSQL.h"
#include "engine/traspasos/EnvioTraspasos.h"
#include "engine/traspasos/RecepcionAclaraciones.h"
#include "engine/traspasos/RecepcionTraspasos.h"

namespace vx {

void TorbSQL::EnviaTraspasos(int iSucursal) { traspasos::enviaTraspasos(*this, iSucursal); }

void TorbSQL::EnviaDetTraspaso(int ID) { traspasos::enviaDetTraspaso(*this, ID); }

void TorbSQL::MarcaTraspaso(int ID) { traspasos::marcaTraspaso(*this, ID); }

void TorbSQL::RecibeTraspasos(int iSucursal, TablaMemoria& mTP) {
    traspasos::RecepcionTraspasos(*this, iSucursal, mTP).ejecuta();
}

void TorbSQL::EnviaAclaraciones(int iSucursal) { traspasos::enviaAclaraciones(*this, iSucursal); }

void TorbSQL::RecibeAclaraciones(int iSucursal, TablaMemoria& mAcl) {
    traspasos::recibeAclaraciones(*this, traspasos::kAclaracionesTraspasos, iSucursal, mAcl);
}

}  // namespace vx
