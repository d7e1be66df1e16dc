// The login and connection dialogs against the real database server: the
// password test and its texts, the masked password, the checks of
// "&Aceptar", the company list and the ERP version.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "AvisosGrabados.h"
#include "db/ArchivoAjustes.h"
#include "db/PruebaAcceso.h"
#include "support/Consultas.h"
#include "support/SucursalPrueba.h"
#include "ui/Acceso.h"
#include "ui/Conecta.h"

using namespace vx;

namespace {

// The test server's password, valid for the test company's database.
std::string passwordServidor() { return pruebas::ServidorPruebas::actual().password; }

// Runs `accion` on the modal dialog that is about to open.
void alAbrirse(std::function<void(QWidget*)> accion) {
    // The single-shot timer queues the action, so it runs once the modal dialog's own event loop
    // is spinning. qWaitFor then polls for up to 5 s. If no modal appears in that time, the action
    // is skipped.
    QTimer::singleShot(0, [accion] {
        QWidget* modal = nullptr;
        QTest::qWaitFor([&] { return (modal = QApplication::activeModalWidget()) != nullptr; }, 5000);
        if (modal) accion(modal);
    });
}

}  // namespace

TEST(Acceso, ContrasenaProbadaContraLaBase) {
    pruebas::SucursalPrueba sucursal;
    pruebas::AvisosGrabados avisos;
    // One login attempt: the database file tried, the password typed, whether it should be
    // accepted, and the expected start of the message.
    struct Caso {
        const char* nombre;
        std::string archivo, password;
        bool aceptado;
        const char* aviso;
    };
    // The messages are compared as prefixes, so server text after the error code's description
    // does not matter.
    const Caso casos[] = {
        {"contraseña correcta", sucursal.ruta(), passwordServidor(), true, ""},
        {"contraseña incorrecta", sucursal.ruta(), "no-es-esta", false,
         "Error al conectar: (335544472) El nombre de usuario o la contraseña no son válidos"},
        {"base que no existe", sucursal.ruta() + ".no", passwordServidor(), false,
         "Error al conectar: (335544344) No fue posible encontrar la base de datos: \r\r"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        avisos.textos.clear();
        TfAcceso acceso;
        // With a file set, accept() tries a real connection before closing the dialog.
        acceso.fijaPrueba(nullptr, caso.archivo);
        acceso.show();
        QTest::keyClicks(acceso.vPass, QString::fromStdString(caso.password));
        acceso.accept();
        EXPECT_EQ(acceso.result() == QDialog::Accepted, caso.aceptado);
        // A refused login leaves the dialog open, records one message and moves focus to the user
        // field.
        EXPECT_EQ(acceso.isVisible(), !caso.aceptado);
        EXPECT_EQ(acceso.userid(), "SYSDBA");
        if (caso.aceptado) {
            EXPECT_TRUE(avisos.textos.empty());
        } else {
            ASSERT_EQ(avisos.textos.size(), 1u);
            // rfind at position 0 is a "starts with" test.
            EXPECT_EQ(avisos.textos[0].rfind(caso.aviso, 0), 0u) << avisos.textos[0];
            EXPECT_EQ(acceso.focusWidget(), acceso.vUser);
        }
        EXPECT_EQ(acceso.vPass->echoMode(), QLineEdit::Password);
    }
}

TEST(Acceso, LaContrasenaNuncaSeMuestra) {
    TfAcceso acceso;
    acceso.show();
    EXPECT_TRUE(acceso.vUser->isReadOnly());
    EXPECT_EQ(acceso.vUser->text(), "SYSDBA");
    QTest::keyClicks(acceso.vPass, "secreta");
    EXPECT_EQ(acceso.vPass->echoMode(), QLineEdit::Password);
    // Seven typed characters appear as seven copies of one mask character.
    EXPECT_EQ(acceso.vPass->displayText(), QString(7, acceso.vPass->displayText().at(0)));
    EXPECT_NE(acceso.vPass->displayText(), "secreta");
    EXPECT_TRUE(acceso.vPass->inputMethodHints() & Qt::ImhHiddenText);
    // With no context menu, the masked text cannot be copied out through the menu.
    EXPECT_EQ(acceso.vPass->contextMenuPolicy(), Qt::NoContextMenu);
    // Enter moves on: from the user to the password, from the password to "&Aceptar".
    acceso.vUser->setFocus();
    QTest::keyClick(acceso.vUser, Qt::Key_Return);
    EXPECT_EQ(acceso.focusWidget(), acceso.vPass);
    QTest::keyClick(acceso.vPass, Qt::Key_Return);
    EXPECT_EQ(acceso.focusWidget(), acceso.findChild<QPushButton*>("bOk"));
    // Enter on the password only moves focus and does not accept the dialog.
    EXPECT_TRUE(acceso.isVisible());
}

TEST(Acceso, PideAccesoSinPruebaDevuelveLoEscrito) {
    Secreto password;
    alAbrirse([](QWidget* w) {
        auto* acceso = qobject_cast<TfAcceso*>(w);
        ASSERT_NE(acceso, nullptr);
        EXPECT_EQ(acceso->windowTitle(), "Cerrar Vexlor");
        QTest::keyClicks(acceso->vPass, "lo que sea");
        acceso->findChild<QPushButton*>("bOk")->click();
    });
    // With "-" and no database, PideAcceso skips the connection test and hands back whatever was
    // typed. The last argument becomes the window title.
    EXPECT_TRUE(PideAcceso("-", nullptr, password, "Cerrar Vexlor"));
    EXPECT_EQ(password.valor(), "lo que sea");

    alAbrirse([](QWidget* w) { w->findChild<QPushButton*>("bCancel")->click(); });
    Secreto otro;
    // Cancel returns false and leaves the secret empty.
    EXPECT_FALSE(PideAcceso("-", nullptr, otro));
    EXPECT_TRUE(otro.vacio());
}

TEST(Conecta, ComprobacionesYEleccionGuardada) {
    pruebas::SucursalPrueba sucursal;
    pruebas::AvisosGrabados avisos;
    // With the administrator's password known, loading companies does not open a login.
    passwordAdministrador() = Secreto(passwordServidor());
    ArchivoAjustes ini;
    ini.lee();
    // Clearing the stored choice lets the test see that nothing is preselected.
    ini.fija("vexlor_cliente", "conexion", "");
    ini.fija("vexlor_cliente", "empresa", "");
    ini.escribe();
    // Two connections: none is chosen for the user.
    const TConn prueba = LeeConexiones().at(pruebas::SucursalPrueba::kConexion);
    // Both entries point to the same connection, so only the stored choice or the user can pick
    // one.
    TfConecta conecta({{"Otra", prueba}, {pruebas::SucursalPrueba::kConexion, prueba}});
    conecta.show();
    EXPECT_EQ(conecta.vConexiones->currentIndex(), -1);
    // The first accept has no connection and the second has no company. Each records its own
    // message, in order.
    conecta.accept();
    conecta.vConexiones->setCurrentText(pruebas::SucursalPrueba::kConexion);
    conecta.accept();
    EXPECT_EQ(avisos.textos, (std::vector<std::string>{"Aviso del sistema: Primero debe elegir una conexión válida.",
                                                       "Aviso del sistema: Primero debe elegir una empresa"}));

    // Connecting loads the companies and moves the dialog to its second page.
    conecta.bConecta->click();
    ASSERT_EQ(conecta.vEmpresas->count(), 1);
    EXPECT_EQ(conecta.vEmpresas->item(0)->text(), "empresa");
    EXPECT_EQ(conecta.paginas->currentIndex(), 1);

    // An ERP older than 2023 is refused; the choice is not stored.
    pruebas::ejecuta(sucursal.db(), "delete from versiones_db where version_db >= 1087");
    avisos.textos.clear();
    conecta.accept();
    ASSERT_EQ(avisos.textos.size(), 1u);
    EXPECT_NE(avisos.textos[0].find("no soporta versiones anteriores a Microsip 2023"), std::string::npos);
    EXPECT_TRUE(conecta.isVisible());
    ini.lee();
    EXPECT_EQ(ini.empresa(), "");

    // With the row back, the same accept succeeds and writes the connection and company to the
    // settings file.
    pruebas::ejecuta(sucursal.db(), "insert into versiones_db (version_db) values (1087)");
    conecta.accept();
    EXPECT_EQ(conecta.result(), QDialog::Accepted);
    ini.lee();
    EXPECT_EQ(ini.conexion(), pruebas::SucursalPrueba::kConexion);
    EXPECT_EQ(ini.empresa(), "empresa");

    // Shown again, the dialog picks the stored connection and company.
    TfConecta otra(LeeConexiones());
    otra.show();
    EXPECT_EQ(otra.vConexiones->currentText(), pruebas::SucursalPrueba::kConexion);
    ASSERT_NE(otra.vEmpresas->currentItem(), nullptr);
    EXPECT_EQ(otra.vEmpresas->currentItem()->text(), "empresa");
    // The password is a process-wide value, so it is cleared for the tests that follow.
    passwordAdministrador() = Secreto();
}

TEST(Conecta, SinContrasenaDelAdministradorSeLaPideUnaVez) {
    pruebas::SucursalPrueba sucursal;
    pruebas::AvisosGrabados avisos;
    // Starts with no administrator password, so any company load has to ask for one.
    passwordAdministrador() = Secreto();
    TfConecta conecta(LeeConexiones());
    int pedidas = 0;
    // The stored connection loads its companies on show; a refused login leaves them empty.
    alAbrirse([&](QWidget* w) {
        ++pedidas;
        EXPECT_EQ(w->windowTitle(), "Acceso");
        w->findChild<QPushButton*>("bCancel")->click();
    });
    conecta.show();
    EXPECT_EQ(pedidas, 1);
    EXPECT_EQ(conecta.vConexiones->currentText(), pruebas::SucursalPrueba::kConexion);
    EXPECT_EQ(conecta.vEmpresas->count(), 0);
    alAbrirse([&](QWidget* w) {
        ++pedidas;
        auto* acceso = qobject_cast<TfAcceso*>(w);
        QTest::keyClicks(acceso->vPass, QString::fromStdString(passwordServidor()));
        acceso->findChild<QPushButton*>("bOk")->click();
    });
    // The first call asks and keeps the typed password. The second reuses it, so only one more
    // login is counted.
    EXPECT_TRUE(conecta.CargaEmpresa());
    EXPECT_TRUE(conecta.CargaEmpresa());
    EXPECT_EQ(pedidas, 2);
    EXPECT_EQ(conecta.vEmpresas->count(), 1);
    EXPECT_EQ(passwordAdministrador().valor(), passwordServidor());
    passwordAdministrador() = Secreto();
}
