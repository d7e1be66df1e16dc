#include "ui/Acceso.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Avisos.h"
#include "db/PruebaAcceso.h"

namespace vx {
namespace {

// Enter moves on to the next control instead of accepting the dialog.
void alPulsarEnter(QLineEdit* campo, QWidget* siguiente) {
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
    auto* bOk = new QPushButton("&Aceptar", this);
    auto* bCancel = new QPushButton("&Cancelar", this);
    bOk->setObjectName("bOk");
    bCancel->setObjectName("bCancel");
    bOk->setAutoDefault(false);
    bCancel->setAutoDefault(false);
    connect(bOk, &QPushButton::clicked, this, &TfAcceso::accept);
    connect(bCancel, &QPushButton::clicked, this, &TfAcceso::reject);
    alPulsarEnter(vUser, vPass);
    alPulsarEnter(vPass, bOk);

    auto* campos = new QFormLayout;
    campos->addRow("Usuario:", vUser);
    campos->addRow("Contraseña:", vPass);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(bOk);
    botones->addWidget(bCancel);
    auto* columna = new QVBoxLayout(this);
    columna->addLayout(campos);
    columna->addLayout(botones);
    setFixedWidth(320);
}

TfAcceso::~TfAcceso() {
    vPass->clear();
}

void TfAcceso::fijaPrueba(fb::Database* IBLocal, std::string DBB) {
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
    if (!fIBLocal) return QDialog::accept();
    const ResultadoAcceso r = pruebaAcceso(*fIBLocal, fDBB, vUser->text().toStdString(), password());
    fUserid = vUser->text().simplified().remove(' ').toStdString();
    if (r.aceptado) return QDialog::accept();
    muestraAviso(r.titulo, r.texto, r.titulo == "Error al conectar" ? IconoAviso::Error : IconoAviso::Informacion);
    vUser->setFocus();
}

Secreto& passwordAdministrador() {
    static Secreto password;
    return password;
}

bool PideAcceso(const std::string& archivo, fb::Database* conexion, Secreto& password, const QString& titulo,
                QWidget* padre) {
    TfAcceso acceso(padre);
    if (!titulo.isEmpty()) acceso.setWindowTitle(titulo);
    if (archivo != "-") {
        acceso.fijaPrueba(conexion, archivo.empty() && conexion ? conexion->fileName : archivo);
    }
    if (acceso.exec() != QDialog::Accepted) return false;
    password = acceso.password();
    return true;
}

}  // namespace vx
