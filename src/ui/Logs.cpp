/*
 * The log pane: lines from any thread are routed through fEjecutor to the user-interface thread,
 * where fRegistro formats them and draws them through the SuperficieLog calls below. Drawing is
 * bracketed: comienza turns updates off, muestra adds one line of coloured spans, and termina
 * turns updates back on and scrolls to the end.
 */
#include "ui/Logs.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "ui/ColorQt.h"
#include "ui/Fuentes.h"

namespace vx {

TClienteLog::TClienteLog(QWidget* parent, TArchivoLog archivo)
    : QTextEdit(parent), fRegistro(*this, std::move(archivo)) {
    setReadOnly(true);
    setUndoRedoEnabled(false);  // the pane would otherwise keep every line twice
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFont(fuenteLog());
    // Clears the process-wide status callback, as the header states.
    fijaProcMsg(nullptr);
}

// Closes the executor so queued lines are shown while fRegistro and the widget still exist.
TClienteLog::~TClienteLog() { fEjecutor.cierra(); }

void TClienteLog::Log(const std::string& texto) {
    // The text is copied into the task, because the sender may return before it runs.
    fEjecutor.ejecuta([this, texto] { fRegistro.Log(texto); });
}

void TClienteLog::Estatus(const std::string& mensaje, Color color) {
    fEjecutor.ejecuta([this, mensaje, color] {
        fEstatus.setMsgColor(color);
        fEstatus.setMensaje(mensaje);
    });
}

// Every shown line ends with a line end, so the document always holds one
// open line after the last.
int TClienteLog::lineas() const { return document()->blockCount() - 1; }

void TClienteLog::limpia() { clear(); }

void TClienteLog::comienza() { setUpdatesEnabled(false); }

void TClienteLog::muestra(const std::vector<Tramo>& tramos) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    for (const Tramo& t : tramos) {
        QTextCharFormat formato;
        formato.setForeground(colorQt(t.color));
        if (t.estilo.negrita) formato.setFontWeight(QFont::Bold);
        formato.setFontItalic(t.estilo.cursiva);
        cursor.insertText(QString::fromUtf8(t.texto), formato);
    }
    // Each line ends with a new block that has default formats, so the next line does not inherit
    // the last span's colour or style.
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
}

void TClienteLog::termina() {
    setUpdatesEnabled(true);
    moveCursor(QTextCursor::End);
    // The pane always shows the newest line after a batch.
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

}  // namespace vx
