#include "app/ConVentanas.h"

#include <QApplication>
#include <QGuiApplication>
#include <QSessionManager>

#include <csignal>
#include <cstdlib>
#include <iostream>

#include "app/plataforma/InstanciaUnica.h"
#include "app/plataforma/Procesos.h"
#include "core/ArchivoDepuracion.h"
#include "core/Carpeta.h"
#include "core/Version.h"
#include "core/plataforma/Senales.h"
#include "db/ArchivoAjustes.h"
#include "ui/Acerca.h"
#include "ui/AvisosQt.h"
#include "ui/Escritorio.h"
#include "ui/Fuentes.h"
#include "ui/Logs.h"
#include "ui/Recursos.h"

namespace vx {
namespace {

// The splash: the about window without its border, closing by itself.
void presentacion() {
    TfAcerca splash;
    splash.setInicial(true);
    splash.exec();
}

}  // namespace

int ejecutaConVentanas(int argc, char** argv) {
    // A second copy on the same folder ends without a word.
    auto unica = std::make_unique<TInstanciaUnica>(carpetaDatos());
    if (!unica->obtenida()) return 3;
    fijaLimiteDepuracion(leeLimiteLogs());

    QApplication aplicacion(argc, argv);
    aplicacion.setQuitOnLastWindowClosed(false);
    inicializaRecursosUI();
    TAvisosQt avisos;
    std::string errorFuentes;
    try {
        RegistraFuentes();
    } catch (const ErrorFuente& e) {
        errorFuentes = e.what();
    }
    bool reiniciar = false;
    {
        TEscritorio escritorio;
        TClienteLog& log = escritorio.ventana().log();
        fijaBitacoraProceso(&log);
        log.Log("<b>Vexlor Cliente " + std::string(kVersionPrograma));
        log.Log("");
        if (!errorFuentes.empty()) log.Log("<> " + errorFuentes);
        // Logging off or a termination signal closes without questions.
        QObject::connect(&aplicacion, &QGuiApplication::commitDataRequest, &escritorio.ventana(),
                         [&escritorio](QSessionManager&) { escritorio.terminaDesdeFuera(); });
        TVigiaSenales vigia([&escritorio](int) { escritorio.terminaDesdeFuera(); });
        presentacion();
        escritorio.ventana().show();
        aplicacion.exec();
        if (!escritorio.cierra()) {
            // A running thread is never aborted: the process ends around it,
            // and the database rolls back whatever it left uncommitted.
            log.Log("<> La replicación no terminó a tiempo; Vexlor Cliente se cierra sin esperarla.");
            std::_Exit(1);
        }
        reiniciar = escritorio.reiniciar();
        fijaBitacoraProceso(nullptr);
    }
    if (!reiniciar) return 0;
    std::vector<std::string> argumentos{rutaEjecutable().string()};
    for (int i = 1; i < argc; ++i) argumentos.emplace_back(argv[i]);
    std::string error;
    if (reiniciaCopia(unica, argumentos, error)) return 0;
    std::cerr << "VexlorCliente: no se pudo reiniciar: " << error << "\n";
    return 1;
}

}  // namespace vx
