/*
 * Lays out the program's dialogs in one way: the caller's content on top and a row of two buttons
 * pushed to the right by a stretch. The buttons end the dialog through accept and reject.
 * preguntaSiNo wraps a standard Yes/No message box.
 */
#include "ui/Dialogos.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>

namespace vx {

BotonesDialogo colocaDialogo(QDialog* dialogo, QLayout* contenido) {
    // Both buttons are children of the dialog, so the dialog owns and deletes them.
    BotonesDialogo b{new QPushButton("&Aceptar", dialogo), new QPushButton("&Cancelar", dialogo)};
    b.bOk->setObjectName("bOk");
    b.bCancel->setObjectName("bCancel");
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    for (QPushButton* boton : {b.bOk, b.bCancel}) {
        // Without this, a button could take the Enter key and accept the dialog by accident.
        boton->setAutoDefault(false);
        botones->addWidget(boton);
    }
    QObject::connect(b.bOk, &QPushButton::clicked, dialogo, &QDialog::accept);
    QObject::connect(b.bCancel, &QPushButton::clicked, dialogo, &QDialog::reject);
    // Passing the dialog makes this column the dialog's own layout, which takes ownership of the
    // content and button layouts.
    auto* columna = new QVBoxLayout(dialogo);
    columna->addLayout(contenido);
    columna->addLayout(botones);
    return b;
}

bool preguntaSiNo(const QString& titulo, const QString& pregunta) {
    return QMessageBox::question(nullptr, titulo, pregunta, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

}  // namespace vx
