// Transfers between branches: the facade's entry points over engine/traspasos.
#include "engine/TorbSQL.h"
#include "engine/traspasos/EnvioTraspasos.h"
#include "engine/traspasos/RecepcionAclaraciones.h"
#include "engine/traspasos/RecepcionTraspasos.h"
#include "engine/traspasos/Requerimientos.h"

namespace vx {

// Each entry point forwards to engine/traspasos with this engine and adds no logic of its own.
void TorbSQL::EnviaTraspasos(int iSucursal) { traspasos::enviaTraspasos(*this, iSucursal); }

void TorbSQL::EnviaDetTraspaso(int ID) { traspasos::enviaDetTraspaso(*this, ID); }

void TorbSQL::MarcaTraspaso(int ID) { traspasos::marcaTraspaso(*this, ID); }

void TorbSQL::RecibeTraspasos(int iSucursal, TablaMemoria& mTP) {
    // Builds a RecepcionTraspasos over the received rows and runs it at once.
    traspasos::RecepcionTraspasos(*this, iSucursal, mTP).ejecuta();
}

void TorbSQL::EnviaAclaraciones(int iSucursal) { traspasos::enviaAclaraciones(*this, iSucursal); }

void TorbSQL::RecibeAclaraciones(int iSucursal, TablaMemoria& mAcl) {
    // Clarifications of transfers and of requirements share recibeAclaraciones and are told apart
    // by the kind constant.
    traspasos::recibeAclaraciones(*this, traspasos::kAclaracionesTraspasos, iSucursal, mAcl);
}

void TorbSQL::EnviaReq(int iSucursal) { traspasos::enviaRequerimientos(*this, iSucursal); }

void TorbSQL::MarcaReq(int ID) { traspasos::marcaRequerimiento(*this, ID); }

void TorbSQL::RecibeReq(int iSucursal, TablaMemoria& mReq) {
    // Received requirements follow the same pattern as transfers: the object is built and run at
    // once.
    traspasos::RecepcionRequerimientos(*this, iSucursal, mReq).ejecuta();
}

void TorbSQL::EnviaReqAclaraciones(int iSucursal) { traspasos::enviaAclaracionesRequerimientos(*this, iSucursal); }

void TorbSQL::RecibeReqAclaraciones(int iSucursal, TablaMemoria& mAcl) {
    traspasos::recibeAclaraciones(*this, traspasos::kAclaracionesRequerimientos, iSucursal, mAcl);
}

}  // namespace vx
