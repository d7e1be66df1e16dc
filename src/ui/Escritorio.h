#pragma once
// TEscritorio: the desktop program's parts put together. The controller runs
// on a thread of its own (its scheduler's); what it reports reaches the main
// window only through the user-interface thread (a TEjecutorUI), and the
// window's clicks are handed to the controller as queued actions. Closing
// stops the scheduler, lets the controller stop the worker and the
// maintenance threads within its grace time, and joins the controller's
// thread.
#include <atomic>
#include <memory>
#include <thread>

#include "app/ControladorCliente.h"
#include "app/Planificador.h"
#include "ui/EjecutorUI.h"
#include "ui/MainCliente.h"

namespace vx {

class TEscritorio {
public:
    // Creates the window (and its log pane) and the controller; nothing runs
    // until the window is first shown. User-interface thread.
    explicit TEscritorio(TiemposControlador tiempos = {});
    // Closes first when that did not happen.
    ~TEscritorio();
    TEscritorio(const TEscritorio&) = delete;
    TEscritorio& operator=(const TEscritorio&) = delete;

    TfMainCliente& ventana() { return *fVentana; }
    TControladorCliente& controlador() { return *fControlador; }

    // Stops the controller's thread and every thread it runs; true when they
    // all ended within the grace time (otherwise the program must end
    // without destroying this object). Safe to call more than once.
    bool cierra();
    // An automatic upgrade asked for the program to start again.
    bool reiniciar() const { return fReiniciar; }
    // Ends the program without questions (a termination signal), from any thread.
    void terminaDesdeFuera();

private:
    EventosControlador eventos();
    AccionesVentana acciones();
    // "Actualizar el sistema": the update window; a build it made ready is
    // started through the controller, which then ends the program.
    void abreActualizacion();
    // Runs `tarea` on the user-interface thread; the controller's thread waits for it.
    void enVentana(std::function<void()> tarea);

    std::unique_ptr<TfMainCliente> fVentana;
    TEjecutorUI fEjecutor;
    TPlanificador fPlanificador;
    std::unique_ptr<TControladorCliente> fControlador;
    std::thread fHilo;
    std::atomic<bool> fReiniciar{false};
    std::atomic<bool> fTerminados{false};
    bool fCerrado = false, fResultado = true;
};

}  // namespace vx
