/*
 * Shows the program's messages as Qt message boxes and registers itself as the process's message
 * sink for its whole lifetime. Each box is built and run inside a job handed to fEjecutor.
 */
#include "ui/AvisosQt.h"

#include <QApplication>
#include <QMessageBox>

namespace vx {
namespace {

// Maps the message kind to the box icon; Informacion and any unlisted value give Information.
QMessageBox::Icon iconoQt(IconoAviso icono) {
    switch (icono) {
    case IconoAviso::Advertencia: return QMessageBox::Warning;
    case IconoAviso::Error: return QMessageBox::Critical;
    case IconoAviso::Pregunta: return QMessageBox::Question;
    case IconoAviso::Informacion: break;
    }
    return QMessageBox::Information;
}

}  // namespace

TAvisosQt::TAvisosQt() {
    fijaAvisos(this);
}

// Unregistering comes first so that no new message can arrive, and only then is the executor
// closed.
TAvisosQt::~TAvisosQt() {
    fijaAvisos(nullptr);
    fEjecutor.cierra();
}

void TAvisosQt::muestra(const std::string& titulo, const std::string& texto, IconoAviso icono, bool modalSistema) {
    // The strings and flags are copied into the job, so it does not depend on the caller's
    // arguments still existing.
    fEjecutor.ejecuta([=] {
        QMessageBox caja(iconoQt(icono), QString::fromStdString(titulo), QString::fromStdString(texto),
                         QMessageBox::Ok, QApplication::activeWindow());
        // With modalSistema the box blocks the whole application; otherwise it blocks only its
        // parent window.
        caja.setWindowModality(modalSistema ? Qt::ApplicationModal : Qt::WindowModal);
        caja.exec();
    });
}

}  // namespace vx
