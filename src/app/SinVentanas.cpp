/*
 * Runs the client without windows. It claims the data folder, installs a console-and-file log as
 * the process log, and builds the controller on a scheduler. The scheduler then runs on this
 * thread until it is stopped. Afterwards the function returns, exits at once if replication did
 * not wind down, or replaces the process with a fresh copy when a restart was requested.
 */
#include "app/SinVentanas.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/ControladorCliente.h"
#include "app/Planificador.h"
#include "app/plataforma/InstanciaUnica.h"
#include "core/plataforma/Senales.h"
#include "core/Avisos.h"
#include "core/ArchivoDepuracion.h"
#include "core/Carpeta.h"
#include "core/Version.h"
#include "core/log/BitacoraConsola.h"
#include "db/ArchivoAjustes.h"

namespace vx {

int ejecutaSinVentanas(char** argv) {
    // Before anything that writes to the folder (the log is shared with the other copy).
    TInstanciaUnica unica(carpetaDatos());
    if (!unica.obtenida()) {
        std::cerr << "VexlorCliente: otra copia ya usa la carpeta " << carpetaDatos().string() << "\n";
        return 3;
    }
    const LimiteArchivo limiteLogs = leeLimiteLogs();
    fijaLimiteDepuracion(limiteLogs);
    TBitacoraConsola log(std::cout, TArchivoLog({}, {}, limiteLogs));
    log.NombreLog("");
    fijaBitacoraProceso(&log);
    log.Log("<b>Vexlor Cliente " + std::string(kVersionPrograma));
    log.Log("");

    TPlanificador planificador;
    bool reiniciar = false;
    EventosControlador eventos;
    eventos.reinicia = [&reiniciar] {
        // A restart is accepted only when the executable's path is known. The flag is read once
        // the controller's scope has ended.
        reiniciar = !rutaEjecutable().empty();
        return reiniciar;
    };
    {
        TControladorCliente controlador(planificador, log, eventos);
        TVigiaSenales vigia([&](int senal) {
            log.Log(std::string("Se pidió detener Vexlor Cliente (") + (senal == SIGINT ? "SIGINT" : "SIGTERM") + ").");
            planificador.detiene();
        });
        controlador.inicia();
        planificador.ejecuta();
        if (!controlador.cierra()) {
            // A running thread is never aborted: the process ends around it,
            // and the database rolls back whatever it left uncommitted.
            log.Log("<> La replicación no terminó a tiempo; Vexlor Cliente se cierra sin esperarla.");
            // `_Exit` runs no destructors or atexit handlers, so the thread still running is never
            // joined or waited for.
            std::_Exit(1);
        }
    }
    log.Log("<i>Vexlor Cliente se detuvo.");
    // The log is unregistered before it goes out of scope or execv replaces the process image.
    fijaBitacoraProceso(nullptr);
    if (!reiniciar) return 0;
    ::execv(rutaEjecutable().c_str(), argv);
    std::cerr << "VexlorCliente: no se pudo reiniciar: " << std::strerror(errno) << "\n";
    return 1;
}

}  // namespace vx
