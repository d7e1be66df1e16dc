#pragma once
// The layout the program's dialogs share: their content above, "&Aceptar"
// and "&Cancelar" at the bottom right. Neither button takes Enter (Enter
// moves between the fields); they accept and reject the dialog.
#include <QDialog>
#include <QLayout>
#include <QPushButton>

namespace vx {

struct BotonesDialogo {
    QPushButton* bOk;
    QPushButton* bCancel;
};

BotonesDialogo colocaDialogo(QDialog* dialogo, QLayout* contenido);

}  // namespace vx
