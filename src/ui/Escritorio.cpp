/*
 * Wires the main window, the client controller and the controller's scheduler thread together. The
 * controller runs its scheduler on fHilo. Every event it reports is turned into a task that runs
 * on the user-interface thread through fEjecutor. The window's actions call the controller. cierra
 * stops the scheduler and joins the thread once, and the destructor decides from its result
 * whether the controller may be freed.
 */
#include "ui/Escritorio.h"

#include <QApplication>

#include "actualizacion/AjustesActualizacion.h"
#include "core/Carpeta.h"
#include "db/ArchivoAjustes.h"
#include "db/Proceso.h"
#include "ui/Acceso.h"
#include "ui/Actualizar.h"
#include "ui/Logs.h"

namespace vx {

// The window is built first because the controller is given its log pane.
TEscritorio::TEscritorio(TiemposControlador tiempos) : fVentana(std::make_unique<TfMainCliente>()) {
    fControlador =
        std::make_unique<TControladorCliente>(fPlanificador, fVentana->log(), eventos(), std::move(tiempos));
    fVentana->fijaAcciones(acciones());
    // The thread starts last, once the controller and the window's actions exist. It runs the
    // scheduler until detiene is called, then stores whether the controller's own close finished.
    fHilo = std::thread([this] {
        fPlanificador.ejecuta();
        fTerminados = fControlador->cierra();
    });
}

TEscritorio::~TEscritorio() {
    // When cierra reports threads still running, the controller is leaked on purpose so that those
    // threads never touch freed memory.
    if (cierra()) fControlador.reset();
    else fControlador.release();  // a thread still uses it: never freed under it
    // Runs any task still queued and releases senders, so no thread stays blocked on this
    // executor.
    fEjecutor.cierra();
}

void TEscritorio::enVentana(std::function<void()> tarea) {
    fEjecutor.ejecuta(std::move(tarea));
}

EventosControlador TEscritorio::eventos() {
    EventosControlador e;
    // The text is copied into the task, because the controller's thread waits only until the task
    // has run.
    e.mensaje = [this](const std::string& texto) { enVentana([this, texto] { fVentana->CteMsg(texto); }); };
    e.estado = [this](const EstadoControlador& estado) {
        enVentana([this, estado] { fVentana->muestraEstado(estado); });
    };
    e.titulos = [this](const std::string& titulo, const std::string& indicacion) {
        enVentana([this, titulo, indicacion] { fVentana->fijaTitulos(titulo, indicacion); });
    };
    e.primeraCarga = [this](bool ocultar) { enVentana([this, ocultar] { fVentana->primeraCarga(ocultar); }); };
    e.reinicia = [this] {
        // A restart is asked for only when the executable's path is known. The answer is stored so
        // reiniciar can report it later.
        fReiniciar = !rutaEjecutable().empty();
        return fReiniciar.load();
    };
    // The window closes once the controller's task is over (closing waits for its thread).
    e.salir = [this] { terminaDesdeFuera(); };
    return e;
}

void TEscritorio::terminaDesdeFuera() {
    // Queued on the window, so the window closes from its own thread's event loop even when this
    // is called from another thread.
    QMetaObject::invokeMethod(fVentana.get(), [this] { fVentana->terminaSinPreguntar(); }, Qt::QueuedConnection);
}

AccionesVentana TEscritorio::acciones() {
    // The actions hold a reference to the controller, so they must not be called after it is gone.
    TControladorCliente& c = *fControlador;
    AccionesVentana a;
    a.inicia = [&c] { c.inicia(); };
    a.conecta = [&c] { c.conecta(); };
    a.replica = [&c] { c.replicaAhora(); };
    a.desconecta = [&c] { c.desconecta(); };
    a.recarga = [&c] { c.recarga(); };
    a.pausaReconexion = [&c] { c.pausaReconexion(); };
    a.reanudaReconexion = [&c] { c.reanudaReconexion(); };
    a.empresaConectada = [&c] { return c.empresaConectada(); };
    a.actualiza = [this] { abreActualizacion(); };
    a.cierra = [this] {
        cierra();
        QCoreApplication::quit();
    };
    return a;
}

void TEscritorio::abreActualizacion() {
    ArchivoAjustes ajustes;
    ajustes.lee();
    // Program parameters are read fresh from the settings file each time the window opens.
    TfActualizar ventana(parametrosPrograma(ajustes), fVentana.get());
    // Once the company is loaded, downloading needs the ERP login.
    if (fVentana->cargado()) {
        ventana.setPideAcceso([this] {
            Secreto password;
            return PideAcceso(rutaEmpresa(), nullptr, password, {}, fVentana.get());
        });
    }
    ventana.setAlListo([this](const std::string& comando) { fControlador->actualizaPrograma(comando); });
    ventana.exec();
}

bool TEscritorio::cierra() {
    // A second call returns the first result without stopping or joining again.
    if (fCerrado) return fResultado;
    fCerrado = true;
    {
        // The controller's thread may hand lines and events over meanwhile:
        // they wait in the queue instead of waiting for this thread.
        TEjecutorUI::SinEspera sinEspera;
        fPlanificador.detiene();
        fHilo.join();
    }
    // Shows what the controller handed over during the join.
    fEjecutor.ejecutaPendientes();
    fResultado = fTerminados;
    return fResultado;
}

}  // namespace vx
