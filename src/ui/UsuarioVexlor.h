#pragma once
// TfUsuario ("Crear un usuario para Vexlor"): the replication user created
// by hand when the structure's upgrade could not create it, as a database
// administrator the user names. The administrator's password stays masked
// and is never written to the log.
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <string>

#include "db/fb/Conexion.h"

namespace vx {

class TfUsuario final : public QDialog {
    Q_OBJECT
public:
    // `rutaEmpresa`: the company database; `servidor`: the database server
    // proposed (empty: "localhost").
    TfUsuario(std::string rutaEmpresa, const std::string& servidor, QWidget* parent = nullptr);

    // "Crear el usuario".
    void bCreaClick();

    QLineEdit* vServidor;
    QLineEdit* vUsuario;
    QLineEdit* vPassword;
    QPlainTextEdit* mLog;
    QPushButton* bCrea;

private:
    std::string fRutaEmpresa;
};

// "Usuario Vexlor" over the company database `db` (connected), proposing its
// database server.
void abreUsuarioVexlor(const fb::Database& db, QWidget* parent);

}  // namespace vx
