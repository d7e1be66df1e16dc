// "Usuario Vexlor": hidden on the wizard's structure page and in the
// configuration window until an upgrade cannot create the replication user; its dialog makes the user
// ready as the administrator typed, and never shows that password.
#include <gtest/gtest.h>

#include "db/Proceso.h"
#include "schema/AltaUsuarioReplica.h"
#include "support/Consultas.h"
#include "support/EmpresaPrueba.h"
#include "support/UsuarioPrueba.h"
#include "ui/ConfigWiz.h"
#include "ui/UsuarioVexlor.h"
#include "ui/VentanaConfig.h"

using namespace vx;
using pruebas::filas;

namespace {

// The replication user of this installation, put back when the test ends.
class UsuarioReplicaDePrueba {
public:
    explicit UsuarioReplicaDePrueba(UsuarioReplica u) : antes_(usuarioReplica()) { fijaUsuarioReplica(std::move(u)); }
    ~UsuarioReplicaDePrueba() { fijaUsuarioReplica(antes_); }

private:
    UsuarioReplica antes_;
};

}  // namespace

TEST(UsuarioVexlor, OcultoHastaQueFalleLaCreacion) {
    TfConfigWiz wiz({}, {});
    wiz.show();
    wiz.setStartId(TfConfigWiz::ActualizarDB);
    wiz.restart();
    EXPECT_FALSE(wiz.bUsrVexlor->isVisible());
    EXPECT_EQ(wiz.bUsrVexlor->text(), "Usuario Vexlor");
    TfConfigCliente ventana;
    EXPECT_FALSE(ventana.bUsrVexlor->isVisible());
}

TEST(UsuarioVexlor, ElDialogoPreparaAlUsuarioComoElAdministrador) {
    pruebas::EmpresaPrueba empresa;
    pruebas::UsuarioPrueba replica(empresa.db(), "VX_USRVX_");
    UsuarioReplicaDePrueba configurado({replica.nombre(), Secreto(replica.password())});
    const std::string servidor = esquema::servidorDeRuta(empresa.ruta());
    TfUsuario dialogo(empresa.ruta(), servidor);
    EXPECT_EQ(dialogo.windowTitle(), "Crear un usuario para Vexlor");
    EXPECT_EQ(dialogo.vServidor->text().toStdString(), servidor);
    EXPECT_EQ(dialogo.vUsuario->text(), "SYSDBA");
    EXPECT_EQ(dialogo.vPassword->echoMode(), QLineEdit::Password);

    dialogo.vPassword->setText("no-es-la-clave-9");
    dialogo.bCreaClick();
    EXPECT_TRUE(dialogo.mLog->toPlainText().startsWith("Error: ")) << dialogo.mLog->toPlainText().toStdString();
    EXPECT_FALSE(dialogo.mLog->toPlainText().contains("no-es-la-clave-9"));

    dialogo.mLog->clear();
    dialogo.vPassword->setText(QString::fromStdString(pruebas::ServidorPruebas::actual().password));
    dialogo.bCreaClick();
    EXPECT_EQ(dialogo.mLog->toPlainText(), "El usuario de Vexlor ya existe; conserva su contraseña");
    EXPECT_EQ(filas(empresa.db(), "select count(*) from rdb$user_privileges where rdb$user = '" + replica.nombre() +
                                      "' and rdb$relation_name = 'USUARIO_MICROSIP'"),
              "1")
        << "con el rol del ERP";
}
