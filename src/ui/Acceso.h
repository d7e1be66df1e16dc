#pragma once
// TfAcceso, "Acceso al sistema": asks for the password of the ERP's
// administrator ("SYSDBA", fixed) and, when it was given a database to test
// against, accepts only a password that opens it. The password field is
// always masked.
#include <QDialog>
#include <QLineEdit>

#include <string>

#include "core/Secreto.h"
#include "db/fb/Conexion.h"

namespace vx {

class TfAcceso final : public QDialog {
    Q_OBJECT
public:
    explicit TfAcceso(QWidget* parent = nullptr);
    ~TfAcceso() override;

    // Tests the password against the file `DBB` through `IBLocal`, or through
    // a connection of the dialog's own when it is null. Without this call
    // nothing is tested.
    void fijaPrueba(fb::Database* IBLocal, std::string DBB);
    Secreto password() const;
    const std::string& userid() const { return fUserid; }

    QLineEdit* vUser;
    QLineEdit* vPass;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    fb::Database* fIBLocal = nullptr;
    fb::Database fPropia;  // used when the caller gives a file but no connection
    std::string fDBB;
    std::string fUserid;
};

// The administrator's password once typed where it is kept (the connection
// dialog, the wizard): reused until the program ends. User-interface thread.
Secreto& passwordAdministrador();

// Shows the login dialog. `archivo` "-" tests nothing; an empty `archivo`
// takes the connection's file; without a connection the dialog tests with
// one of its own. True when the user confirmed (and the test connected); the
// password typed goes to `password`. `titulo` replaces "Acceso al sistema".
bool PideAcceso(const std::string& archivo, fb::Database* conexion, Secreto& password, const QString& titulo = {},
                QWidget* padre = nullptr);

}  // namespace vx
