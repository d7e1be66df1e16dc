// Whole documents: the facade's entry points over engine/documentos.
#include "core/Texto.h"
#include "engine/TorbSQL.h"
#include "engine/documentos/ConciliacionCC.h"
#include "engine/documentos/CuentasPorCobrar.h"
#include "engine/documentos/Compras.h"
#include "engine/documentos/CuentasPorPagar.h"
#include "engine/documentos/Depositos.h"
#include "engine/documentos/EnvioDocumentos.h"
#include "engine/documentos/IdentidadDocumentos.h"
#include "engine/documentos/Inventarios.h"
#include "engine/documentos/MovimientosCaja.h"
#include "engine/documentos/Ofertas.h"
#include "engine/documentos/PuntoDeVenta.h"
#include "engine/documentos/RecepcionDocumentos.h"
#include "engine/documentos/RegistroFamilias.h"
#include "engine/documentos/TomasInventario.h"
#include "engine/documentos/Traslados.h"
#include "engine/documentos/Ventas.h"
#include "link/TablaMemoria.h"
#include "link/Transport.h"

namespace vx {

// Each Envia method pairs a family's send descriptor with the shared enviaFamilia, passing the
// branch and the requested document id through unchanged.
void TorbSQL::EnviaPV(int iSucursal, int ID) { enviaFamilia(*this, envioPV(*this), iSucursal, ID); }

void TorbSQL::RecibePV(int iSucursal, TablaMemoria& mPV, bool registraMax) {
    FamiliaPV familia(*this);
    // The family object lives in this frame for the whole receipt, and RecepcionDocumentos
    // processes the received masters inside ejecuta with registraMax passed along untouched.
    RecepcionDocumentos(*this, familia, iSucursal, mPV, registraMax).ejecuta();
}

void TorbSQL::EnviaCC(int iSucursal, int ID, const std::vector<std::string>* Prm) { enviaCC(*this, iSucursal, ID, Prm); }

bool TorbSQL::RecibeCC(int iSucursal, TablaMemoria& mCC, bool registraMax) {
    FamiliaCC familia(*this);
    RecepcionDocumentos(*this, familia, iSucursal, mCC, registraMax).ejecuta();
    // Unlike the other Recibe methods, this one reports its outcome: true only when no error was
    // flagged and the connection is still up once the receipt ends.
    return sinError && fConectado;
}

void TorbSQL::CuadrarCxC(const std::vector<std::string>& lstID) { cuadraCxC(*this, lstID); }

std::unique_ptr<TablaMemoria> TorbSQL::SaldosCC() { return saldosCC(*this); }

void TorbSQL::EnviaVE(int iSucursal, int ID) { enviaFamilia(*this, envioVE(*this), iSucursal, ID); }

void TorbSQL::RecibeVE(int iSucursal, TablaMemoria& mVE, bool registraMax) {
    FamiliaVE familia(*this);
    RecepcionDocumentos(*this, familia, iSucursal, mVE, registraMax).ejecuta();
}

void TorbSQL::EnviaCM(int iSucursal, int ID) { enviaFamilia(*this, envioCM(*this), iSucursal, ID); }

void TorbSQL::RecibeCM(int iSucursal, TablaMemoria& mCM, bool registraMax) {
    FamiliaCM familia(*this);
    RecepcionDocumentos(*this, familia, iSucursal, mCM, registraMax).ejecuta();
}

// envioCP is told whether a specific document was requested, so an ID of 0 or below counts as no
// particular document.
void TorbSQL::EnviaCP(int iSucursal, int ID) { enviaFamilia(*this, envioCP(*this, ID > 0), iSucursal, ID); }

void TorbSQL::RecibeCP(int iSucursal, TablaMemoria& mCP, bool registraMax) {
    FamiliaCP familia(*this);
    RecepcionDocumentos(*this, familia, iSucursal, mCP, registraMax).ejecuta();
}

void TorbSQL::EnviaDepositos(int iSucursal, int ID) { enviaFamilia(*this, envioDepositos(), iSucursal, ID); }

void TorbSQL::RecibeDepositos(int iSucursal, TablaMemoria& mDep, bool registraMax) {
    FamiliaDepositos familia(*this);
    RecepcionDocumentos(*this, familia, iSucursal, mDep, registraMax).ejecuta();
}

void TorbSQL::EnviaMovtosCajas(int iSucursal, int ID) {
    enviaFamilia(*this, envioMovimientosCaja(*this), iSucursal, ID);
}

void TorbSQL::RecibeMovtosCajas(int iSucursal, TablaMemoria& mMov, bool registraMax) {
    FamiliaMovimientosCaja familia(*this);
    RecepcionDocumentos(*this, familia, iSucursal, mMov, registraMax).ejecuta();
}

void TorbSQL::EnviaOFERTAS_MM(int iSucursal, int ID) { enviaFamilia(*this, envioOfertas(*this), iSucursal, ID); }

void TorbSQL::RecibeOFERTAS_MM(int iSucursal, TablaMemoria& mOf, bool registraMax) {
    FamiliaOfertas familia(*this);
    RecepcionDocumentos(*this, familia, iSucursal, mOf, registraMax).ejecuta();
}

// Transfers are never sent by id, so the send always gets ID 0.
void TorbSQL::EnviaTR(int iSucursal) { enviaFamilia(*this, envioTraslados(*this), iSucursal, 0); }

void TorbSQL::RecibeTR(int iSucursal, TablaMemoria& mTR, bool registraMax) {
    FamiliaTraslados familia(*this);
    RecepcionDocumentos(*this, familia, iSucursal, mTR, registraMax).ejecuta();
}

void TorbSQL::EnviaIN(int iSucursal, int ID) { enviaFamilia(*this, envioIN(*this), iSucursal, ID); }

void TorbSQL::RecibeIN(int iSucursal, TablaMemoria& mIN, bool registraMax) {
    FamiliaIN familia(*this);
    RecepcionDocumentos(*this, familia, iSucursal, mIN, registraMax).ejecuta();
}

void TorbSQL::EnviaIN_fis(int iSucursal, int ID) { enviaFamilia(*this, envioINFis(*this), iSucursal, ID); }

void TorbSQL::RecibeIN_fis(int iSucursal, TablaMemoria& mIN, bool registraMax) {
    FamiliaINFis familia(*this);
    RecepcionDocumentos(*this, familia, iSucursal, mIN, registraMax).ejecuta();
}

void TorbSQL::EnviaCostosTomaInv(int ID) { vx::EnviaCostosTomaInv(*this, ID); }

void TorbSQL::EnviaCostosTomaInv(const std::vector<std::string>& Prm) {
    // A readable id goes to the int overload. Otherwise, when a transport exists, two query
    // answers are sent, each with no statement, zero counts and no change marks.
    if (const auto id = idSolicitado(Prm)) return EnviaCostosTomaInv(*id);
    if (!eTsp) return;
    for (int i = 0; i < 2; ++i) eTsp->enviaQuery(nullptr, 0, 0, false);
}

bool TorbSQL::EnviaDocumentos(int familia, int iSucursal, int ID, const std::vector<std::string>* Prm) {
    const FamiliaRegistrada* f = familiaRegistrada(familia);
    // The request-specific sender is used only when the family has one and parameters came with
    // the request; any other registered family takes its plain sender.
    if (f && f->enviaPedido && Prm) f->enviaPedido(*this, iSucursal, ID, *Prm);
    else if (f) f->envia(*this, iSucursal, ID);
    // Returns false for an unregistered family number, and in that case nothing is sent.
    return f != nullptr;
}

bool TorbSQL::RecibeDocumentos(int familia, int iSucursal, TablaMemoria& maestros, bool registraMax) {
    const FamiliaRegistrada* f = familiaRegistrada(familia);
    // This is the same lookup as EnviaDocumentos, so an unregistered family receives nothing and
    // yields false.
    if (f) f->recibe(*this, iSucursal, maestros, registraMax);
    return f != nullptr;
}

void TorbSQL::EnviaRDetalle(int ID, const std::string& folio, const std::string& Tablas, const TListaUQ* lst) {
    enviaRDetalle(*this, ID, folio, Tablas, lst);
}

void TorbSQL::EnviaRDetalle(const std::vector<std::string>& Prm) {
    const auto id = idSolicitado(Prm);
    if (!id) {
        // Without a valid id, only the end marker is sent back and no detail is read.
        if (eTsp) eTsp->enviaStr("<fin>");
        return;
    }
    // The folio and the table list come from the second and third parameters, and absent ones
    // become empty strings.
    EnviaRDetalle(*id, Prm.size() > 1 ? Prm[1] : std::string(), Prm.size() > 2 ? Prm[2] : std::string());
}

std::optional<int> TorbSQL::idSolicitado(const std::vector<std::string>& Prm) {
    long long id = 0;
    // Prm[0], after recorta, must parse as an integer between 0 and 0x7fffffff so the cast to int
    // cannot overflow; -1 or 3000000000, for example, fall through to the log and yield no id.
    if (!Prm.empty() && esEntero(recorta(Prm[0]), id) && id >= 0 && id <= 0x7fffffff) return static_cast<int>(id);
    // The log shows the raw parameter through textoPar only when both a transport and a parameter
    // exist; otherwise the brackets are empty.
    Log("<> Solicitud de detalle con un id no válido: [" + (eTsp && !Prm.empty() ? eTsp->textoPar(Prm[0]) : std::string()) +
        "]");
    return std::nullopt;
}

std::string TorbSQL::NombrePV(const std::string& Tipo, std::string& idIN) { return nombrePV(Tipo, idIN); }

int TorbSQL::ID_doctoPV(const std::string& Tipo, const std::string& folio, bool& Cancelado, double& FechaC) {
    // The local copy of the document is looked up once; its cancellation flag and creation date
    // are written to the out-parameters, which are always overwritten, and its id is returned.
    const CopiaLocal c = IdentidadDocumentos(*this).pv(Tipo, folio);
    Cancelado = c.cancelado;
    FechaC = c.creacion;
    return c.id;
}

int TorbSQL::ID_doctoVE(const std::string& Tipo, const std::string& folio, std::string& Estatus, double& FechaC) {
    // This is the same lookup for sales documents, handing back the status text instead of a
    // cancellation flag.
    const CopiaLocal c = IdentidadDocumentos(*this).ve(Tipo, folio);
    Estatus = c.estatus;
    FechaC = c.creacion;
    return c.id;
}

}  // namespace vx
