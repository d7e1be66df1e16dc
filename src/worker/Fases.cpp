// The worker's side of the phases the server orders outside a pass: it reads
// their parameters and hands the results back to the connection.
#include "actualizacion/AjustesActualizacion.h"
#include "core/Secreto.h"
#include "db/ArchivoAjustes.h"
#include "db/ConfigCliente.h"
#include "db/Proceso.h"
#include "db/Trdata.h"
#include "engine/TorbSQL.h"
#include "link/Transport.h"
#include "worker/ClienteWorker.h"
#include "worker/FaseActualizaBase.h"
#include "worker/FaseActualizaPrograma.h"
#include "worker/FaseConciliacion.h"
#include "worker/FaseReencolado.h"

namespace vx {

// The company database an order of the administrator applies to; nothing of
// this connection stays open meanwhile.
std::string TClienteWorker::rutaBase() {
    std::string ruta = rutaEmpresa();
    if (baseUsable()) {
        if (!dm->fbDB.fileName.empty()) ruta = dm->fbDB.fileName;
        eSQL->TCommit();
    }
    return ruta;
}

void TClienteWorker::actualizaBase() {
    Prm = eTsp->leeListaParams();
    FaseActualizaBase fase(*eTsp, fThisLog);
    const auto final = fase.ejecuta(Prm, rutaBase(), ConfigCliente().usuarioAdministrador);
    for (auto& p : Prm) borraMemoria(p);
    Prm.clear();
    if (final) {
        fin_.MsgFin = *final;
        FConectado = false;
    }
}

// "lee-config": the configuration answer is not built yet; the server is
// told so ("no" with the reason) instead of waiting.
void TClienteWorker::configuracionNoDisponible() {
    const std::string motivo = "Este cliente aún no envía la configuración de la sucursal.";
    Log("Enviando: La configuración de la sucursal.");
    Log(" <> " + motivo);
    std::vector<std::string> p{motivo};
    eTsp->enviaStr("no", p);
}

// "updsis": the program update the server orders, from this branch's own
// update settings. A build that is ready ends the connection with the
// command that starts the restart helper.
void TClienteWorker::actualizaPrograma() {
    Prm = eTsp->leeListaParams();
    FaseActualizaPrograma fase(*eTsp, fThisLog, [this] {
        ArchivoAjustes ajustes;
        ajustes.lee();
        ParametrosActualizacion p = parametrosPrograma(ajustes);
        // Ending the worker stops the download.
        p.detener = &terminar_;
        return p;
    });
    const auto comando = fase.ejecuta(Prm, rutaBase(), ConfigCliente().usuarioAdministrador, [this] {
        FConectado = false;
        eTsp->fConectado = false;
        fSocket->cierra();
    });
    for (auto& p : Prm) borraMemoria(p);
    Prm.clear();
    if (comando) {
        fin_.comando = comando;
        FConectado = false;
    }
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
