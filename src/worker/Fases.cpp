// The worker's side of the phases the server orders outside a pass: it reads
// their parameters and hands the results back to the connection.
#include "core/Secreto.h"
#include "db/ConfigCliente.h"
#include "db/Proceso.h"
#include "db/Trdata.h"
#include "engine/TorbSQL.h"
#include "link/Transport.h"
#include "worker/ClienteWorker.h"
#include "worker/FaseActualizaBase.h"
#include "worker/FaseConciliacion.h"
#include "worker/FaseConfiguracion.h"
#include "worker/FaseReencolado.h"

namespace vx {

void TClienteWorker::actualizaBase() {
    Prm = eTsp->leeListaParams();
    std::string ruta = rutaEmpresa();
    if (baseUsable()) {
        if (!dm->fbDB.fileName.empty()) ruta = dm->fbDB.fileName;
        // Nothing of this connection stays open while the structure changes.
        eSQL->TCommit();
    }
    FaseActualizaBase fase(*eTsp, fThisLog);
    const auto final = fase.ejecuta(Prm, ruta, ConfigCliente().usuarioAdministrador);
    for (auto& p : Prm) borraMemoria(p);
    Prm.clear();
    if (final) {
        fin_.MsgFin = *final;
        FConectado = false;
    }
}

// "lee-config" and "ENVIA" 2000: the branch's configuration.
void TClienteWorker::enviaConfiguracion() {
    if (!baseUsable()) {
        const std::string motivo = "No hay base de datos para contestar al servidor.";
        Log("<> " + motivo);
        std::vector<std::string> p{motivo};
        eTsp->enviaStr("no", p);
        return;
    }
    FaseConfiguracion(*eSQL, *eTsp).responde();
}

// "updsis": the program update ordered by the server is not built yet; the
// server gets the refusal it knows ("nosys"). The enciphered password read
// with the order is wiped.
void TClienteWorker::actualizaPrograma() {
    Log("");
    Log("Se va a actualizar la versión de Vexlor.");
    Prm = eTsp->leeListaParams();
    for (auto& p : Prm) borraMemoria(p);
    Prm.clear();
    Log("<> Este cliente aún no se actualiza por orden del servidor.");
    eTsp->enviaStr("nosys");
}

void TClienteWorker::concilia(const std::string& palabra) {
    Prm = eTsp->leeListaParams();
    if (!baseUsable()) {
        Log("<> No hay base de datos para contestar al servidor.");
        FaseConciliacion::respuestaVacia(*eTsp);
        return;
    }
    FaseConciliacion fase(*eSQL, *eTsp);
    if (palabra == "syncIN") fase.inventarios(Prm);
    else if (palabra == "syncPV") fase.puntoDeVenta(Prm);
    else fase.cxc(Prm);
}

void TClienteWorker::reencola(int familia) {
    // One comma text; lines, if the server breaks it, separate ids too.
    std::string ids;
    for (const auto& linea : eTsp->leeListaParams()) ids += (ids.empty() ? "" : ",") + linea;
    if (!baseUsable()) return;
    FaseReencolado(*eSQL).ejecuta(familia, ids);
}

}  // namespace vx
