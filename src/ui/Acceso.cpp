/*
 * Builds the administrator login dialog and the helper that shows it. The user field is fixed and
 * read-only, the password field masked, and Enter walks from user to password to OK. Once
 * fijaPrueba was called, accept tests the typed password with pruebaAcceso and closes only when
 * the test passes; without it any password is accepted. PideAcceso fills the test from its file
 * and connection and copies the password out on confirmation.
 */
#include "ui/Acceso.h"

#include <QFormLayout>

#include "core/Avisos.h"
#include "db/PruebaAcceso.h"
#include "ui/Dialogos.h"

namespace vx {
namespace {

// Enter moves on to the next control instead of accepting the dialog.
void alPulsarEnter(QLineEdit* campo, QWidget* siguiente) {
    // The slot runs in the context of siguiente, so the connection ends when that widget is
    // destroyed.
    QObject::connect(campo, &QLineEdit::returnPressed, siguiente, [siguiente] { siguiente->setFocus(); });
}

}  // namespace

TfAcceso::TfAcceso(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Acceso al sistema");
    vUser = new QLineEdit("SYSDBA", this);
    vUser->setReadOnly(true);
    vPass = new QLineEdit(this);
    vPass->setEchoMode(QLineEdit::Password);
    vPass->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    // No context menu: nothing there may reveal or copy the password.
    vPass->setContextMenuPolicy(Qt::NoContextMenu);
    auto* campos = new QFormLayout;
    campos->addRow("Usuario:", vUser);
    campos->addRow("Contraseña:", vPass);
    const BotonesDialogo botones = colocaDialogo(this, campos);
    alPulsarEnter(vUser, vPass);
    alPulsarEnter(vPass, botones.bOk);
    setFixedWidth(320);
}

TfAcceso::~TfAcceso() {
    // Clears the typed password from the field when the dialog goes.
    vPass->clear();
}

void TfAcceso::fijaPrueba(fb::Database* IBLocal, std::string DBB) {
    // A null connection falls back to the dialog's own fPropia.
    fIBLocal = IBLocal ? IBLocal : &fPropia;
    fDBB = std::move(DBB);
}

Secreto TfAcceso::password() const {
    return Secreto(vPass->text().toStdString());
}

void TfAcceso::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    vPass->setFocus();
}

void TfAcceso::accept() {
    // No test was set, so the dialog closes at once.
    if (!fIBLocal) return QDialog::accept();
    const ResultadoAcceso r = pruebaAcceso(*fIBLocal, fDBB, vUser->text().toStdString(), password());
    // Kept even when the test fails, with every space removed, e.g. " SYS DBA " gives "SYSDBA".
    fUserid = vUser->text().simplified().remove(' ').toStdString();
    if (r.aceptado) return QDialog::accept();
    // Only a "Error al conectar" result gets the error icon; the dialog stays open for another
    // try.
    muestraAviso(r.titulo, r.texto, r.titulo == "Error al conectar" ? IconoAviso::Error : IconoAviso::Informacion);
    vUser->setFocus();
}

Secreto& passwordAdministrador() {
    // Created on the first call and kept until the program ends.
    static Secreto password;
    return password;
}

bool PideAcceso(const std::string& archivo, fb::Database* conexion, Secreto& password, const QString& titulo,
                QWidget* padre) {
    TfAcceso acceso(padre);
    if (!titulo.isEmpty()) acceso.setWindowTitle(titulo);
    // "-" skips fijaPrueba, so accept tests nothing; an empty file with a connection uses that
    // connection's file.
    if (archivo != "-") {
        acceso.fijaPrueba(conexion, archivo.empty() && conexion ? conexion->fileName : archivo);
    }
    if (acceso.exec() != QDialog::Accepted) return false;
    password = acceso.password();
    return true;
}

}  // namespace vx
