/*
 * Builds the dialog that creates or updates the replication user on the company database, acting
 * as an administrator whose server, name and password are typed in. The button's handler passes
 * the company path, the trimmed server and the credentials to esquema::preparaUsuarioComo. It
 * appends one line per attempt to the read-only log: the outcome, or the exception's text.
 * abreUsuarioVexlor runs the dialog modally and proposes the server taken from the database's file
 * name.
 */
#include "ui/UsuarioVexlor.h"

#include <QFormLayout>
#include <QVBoxLayout>

#include "core/Secreto.h"
#include "schema/AltaUsuarioReplica.h"
#include "ui/Dialogos.h"

#include <utility>

namespace vx {

TfUsuario::TfUsuario(std::string rutaEmpresa, const std::string& servidor, QWidget* parent)
    : QDialog(parent), fRutaEmpresa(std::move(rutaEmpresa)) {
    setWindowTitle("Crear un usuario para Vexlor");
    // An empty proposed server falls back to localhost.
    vServidor = new QLineEdit(QString::fromStdString(servidor.empty() ? "localhost" : servidor), this);
    vUsuario = new QLineEdit("SYSDBA", this);
    // The name is upper-cased as it is typed, and the cursor is put back where it was. textEdited
    // fires only on user edits, so the setText here does not run the handler again.
    connect(vUsuario, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int cursor = vUsuario->cursorPosition();
        vUsuario->setText(t.toUpper());
        vUsuario->setCursorPosition(cursor);
    });
    vPassword = new QLineEdit(this);
    vPassword->setEchoMode(QLineEdit::Password);
    mLog = new QPlainTextEdit(this);
    mLog->setReadOnly(true);
    bCrea = new QPushButton("Crear el usuario", this);
    connect(bCrea, &QPushButton::clicked, this, [this] { bCreaClick(); });
    auto* campos = new QFormLayout;
    campos->addRow("Servidor:", vServidor);
    campos->addRow("Usuario:", vUsuario);
    campos->addRow("Contraseña:", vPassword);
    auto* l = new QVBoxLayout(this);
    l->addLayout(campos);
    l->addWidget(mLog);
    l->addWidget(bCrea, 0, Qt::AlignRight);
}

void TfUsuario::bCreaClick() {
    const std::string servidor = vServidor->text().trimmed().toStdString();
    // Shows the wait cursor for the whole attempt, which may take a while.
    CursorEspera espera;
    try {
        // The password goes in wrapped in Secreto. The three outcomes are created, updated, or
        // already present with its password kept.
        const auto r = esquema::preparaUsuarioComo(fRutaEmpresa, servidor, vUsuario->text().toStdString(),
                                                   Secreto(vPassword->text().toStdString()));
        mLog->appendPlainText(r == esquema::ResultadoUsuario::Creado       ? "Se creó el usuario de Vexlor"
                              : r == esquema::ResultadoUsuario::Actualizado ? "Se modificó el usuario de Vexlor"
                                                                            : "El usuario de Vexlor ya existe; conserva su contraseña");
    } catch (const std::exception& e) {
        // A failure only adds a log line; the dialog stays open for another try.
        mLog->appendPlainText(QString("Error: ") + QString::fromStdString(e.what()));
    }
}

// Modal: returns when the user closes the dialog. The connection `db` is only read for its file
// name.
void abreUsuarioVexlor(const fb::Database& db, QWidget* parent) {
    TfUsuario usuario(db.fileName, esquema::servidorDeRuta(db.fileName), parent);
    usuario.exec();
}

}  // namespace vx
