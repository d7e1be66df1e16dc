#pragma once
// The layout the program's dialogs share: their content above, "&Aceptar"
// and "&Cancelar" at the bottom right. Neither button takes Enter (Enter
// moves between the fields); they accept and reject the dialog.
#include <QApplication>
#include <QDialog>
#include <QLayout>
#include <QPushButton>

namespace vx {

struct BotonesDialogo {
    QPushButton* bOk;
    QPushButton* bCancel;
};

BotonesDialogo colocaDialogo(QDialog* dialogo, QLayout* contenido);

// A Yes/No question, No by default; true on Yes.
bool preguntaSiNo(const QString& titulo, const QString& pregunta);

// The hourglass while the block runs.
class CursorEspera {
public:
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

}  // namespace vx
