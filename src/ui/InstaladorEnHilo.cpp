/*
 * Runs the structure installer on a worker thread. A local event loop keeps the calling window
 * responsive meanwhile. Each log line is timestamped and queued to contexto's thread, and the loop
 * quits when the worker posts its end.
 */
#include "ui/InstaladorEnHilo.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTime>

#include <thread>

#include "db/ArchivoAjustes.h"
#include "db/Proceso.h"
#include "schema/Instalador.h"
#include "ui/Acceso.h"

namespace vx {

ResultadoInstalacion actualizaEstructuraEnHilo(fb::Database& db, QObject* contexto,
                               const std::function<void(const QString&)>& alLinea) {
    ArchivoAjustes ini;
    ini.lee();
    // The replication user and password from the settings are set before the installer runs.
    fijaUsuarioReplica({ini.usuarioReplica(), ini.passwordReplica()});
    esquema::InstaladorEstructura instalador(db);
    instalador.CPass = passwordAdministrador();
    instalador.rLog = [contexto, alLinea](const std::string& linea) {
        const QString texto = QTime::currentTime().toString("HH:mm:ss") + ": " + QString::fromStdString(linea);
        // Queued, so alLinea always runs on contexto's thread, never on the installer's.
        QMetaObject::invokeMethod(contexto, [alLinea, texto] { alLinea(texto); }, Qt::QueuedConnection);
    };
    QEventLoop espera;
    ResultadoInstalacion r;
    std::thread hilo([&] {
        try {
            r.completa = instalador.actualizaDB();
        } catch (const std::exception& e) {
            // An exception is written to the log with a "<> " prefix, and completa stays false.
            instalador.rLog(std::string("<> ") + e.what());
        }
        // Posting quit as a queued event means it takes effect even if the worker ends before
        // espera.exec() has started.
        QMetaObject::invokeMethod(&espera, &QEventLoop::quit, Qt::QueuedConnection);
    });
    espera.exec();
    // The join follows the loop's end, so the captured locals outlive the worker.
    hilo.join();
    // Delivers log lines still queued before the result is returned.
    QCoreApplication::processEvents();
    r.faltaUsuario = instalador.faltaUsuario;
    return r;
}

}  // namespace vx
