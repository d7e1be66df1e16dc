// The configuration wizard driven page by page against a real company and a
// real head-office server on loopback, and the configuration window over the
// same company.
#include <gtest/gtest.h>

#include <QAbstractButton>

#include "app/ControladorCliente.h"
#include "app/OficinaPrueba.h"
#include "app/Planificador.h"
#include "app/TiemposPrueba.h"
#include "db/ArchivoAjustes.h"
#include "db/Conexiones.h"
#include "support/Consultas.h"
#include "support/SucursalPrueba.h"
#include "ui/Acceso.h"
#include "ui/ArbolReplicacion.h"
#include "ui/AvisosGrabados.h"
#include "ui/ConfigWiz.h"
#include "ui/SeriesDocumentos.h"
#include "ui/VentanaConfig.h"

using namespace vx;
using pruebas::ejecuta;
using pruebas::filas;

namespace {

// The ERP administrator's password known, as after the first login.
class AdministradorConocido {
public:
    AdministradorConocido() { passwordAdministrador() = Secreto(pruebas::ServidorPruebas::actual().password); }
    ~AdministradorConocido() { passwordAdministrador() = Secreto(); }
};

ConsultaServidor consultaReal() {
    return [](const DatosServidor& servidor, const Secreto& clave, int sucursal, std::string& error) {
        return consultaSucursales(servidor, clave, sucursal, error, std::chrono::seconds(20));
    };
}

}  // namespace

// The branch's first pass after the wizard, run by the program's controller.
bool replicaUnPase(pruebas::BitacoraMemoria& log) {
    TPlanificador planificador;
    TControladorCliente c(planificador, log, {}, pruebas::tiemposCortos());
    c.inicia();
    const bool listo = planificador.ejecutaHasta([&] { return log.contiene("Listo."); }, std::chrono::seconds(60));
    EXPECT_TRUE(c.cierra());
    return listo;
}

// From the connection to the last page, on a company whose branch is not
// configured yet: head office's branches replace the local list (the stale
// one goes, the hidden kind comes in as normal), the chosen branch is the
// only principal one on its warehouse, "Solo Recibir" on a group switches
// that group off, and the branch replicates in its first pass.
TEST(ConfigWiz, ConfiguraUnaSucursalDeInicioAFin) {
    pruebas::AvisosGrabados avisos;
    AdministradorConocido administrador;
    pruebas::SucursalPrueba sucursal;
    pruebas::OficinaPrueba oficina(sucursal);
    ejecuta(oficina.db(), "insert into orb_sync_sucursales (sucursal_id, nombre, estatus, tipo) values (5, 'Norte', 'I', 'C')");
    ejecuta(oficina.db(), "insert into orb_sync_sucursales (sucursal_id, nombre, estatus, tipo) values (6, 'Oculta', 'A', 'L')");
    ejecuta(sucursal.db(), "insert into orb_sync_sucursales (sucursal_id, nombre, estatus, tipo) values (8, 'Vieja', 'A', 'P')");
    ejecuta(sucursal.db(), "update orb_sync_sucursales set tipo = 'N' where sucursal_id = 1");
    sucursal.quitaAjuste("Sucursal", true);

    TfConfigWiz wiz(LeeConexiones(), consultaReal());
    wiz.show();
    wiz.next();
    ASSERT_EQ(wiz.currentId(), TfConfigWiz::Conexion);
    EXPECT_EQ(wiz.vConexiones->currentText().toStdString(), pruebas::SucursalPrueba::kConexion);
    wiz.next();
    EXPECT_EQ(wiz.currentId(), TfConfigWiz::Conexion) << "sin empresa no se avanza";
    wiz.bConectaClick();
    ASSERT_NE(wiz.vEmpresas->currentItem(), nullptr);
    EXPECT_EQ(wiz.vEmpresas->currentItem()->text().toStdString(), pruebas::SucursalPrueba::kEmpresa);
    wiz.next();
    ASSERT_EQ(wiz.currentId(), TfConfigWiz::ActualizarDB);
    EXPECT_TRUE(wiz.mLog->toPlainText().contains("La base de datos está actualizada."));
    wiz.next();
    ASSERT_EQ(wiz.currentId(), TfConfigWiz::Servidor);
    EXPECT_EQ(wiz.vServidor->text(), "127.0.0.1") << "lo guardado llena el servidor";
    EXPECT_EQ(wiz.vPassword->echoMode(), QLineEdit::Password);
    wiz.vPassword->setText("no es la clave");
    wiz.next();
    EXPECT_EQ(wiz.currentId(), TfConfigWiz::Servidor) << "clave equivocada";
    ASSERT_FALSE(avisos.textos.empty());
    EXPECT_NE(avisos.textos.back().find("contraseña"), std::string::npos) << avisos.textos.back();
    wiz.vPassword->setText(pruebas::OficinaPrueba::kAcceso);
    wiz.next();
    ASSERT_EQ(wiz.currentId(), TfConfigWiz::Sucursal) << (avisos.textos.empty() ? "" : avisos.textos.back());
    ASSERT_EQ(wiz.gSucursales->rowCount(), 2) << "la sucursal de tipo L no se muestra";
    EXPECT_EQ(wiz.gSucursales->item(wiz.gSucursales->currentRow(), 0)->text(), "Matriz");
    EXPECT_EQ(wiz.gSucursales->item(1, 2)->text(), "Concentradora");
    EXPECT_EQ(wiz.gSucursales->item(1, 1)->text(), "Inactiva");
    ASSERT_GE(wiz.vAlmacen->currentIndex(), 0) << "el almacén guardado se propone";
    const int almacen = wiz.vAlmacen->currentData().toInt();
    wiz.next();
    ASSERT_EQ(wiz.currentId(), TfConfigWiz::Replicacion);
    QTreeWidgetItem* bancos = wiz.tree->itemDe("BANCOS");
    ASSERT_NE(bancos, nullptr);
    wiz.tree->clearSelection();
    bancos->setSelected(true);
    wiz.tree->aplicaSeleccion(configuracion::Eleccion::SoloRecibir);
    wiz.next();
    ASSERT_EQ(wiz.currentId(), TfConfigWiz::Fin);
    EXPECT_EQ(wiz.lGuardando->text(), "Ya está configurada esta sucursal.");
    EXPECT_TRUE(wiz.button(QWizard::FinishButton)->isEnabled());

    EXPECT_EQ(filas(sucursal.db(), "select list(sucursal_id || tipo, ',') from"
                                   " (select sucursal_id, tipo from orb_sync_sucursales order by 1)"),
              "1P,5N,6N");
    EXPECT_EQ(filas(sucursal.db(), "select almacen_id from orb_sync_sucursales where sucursal_id = 1"),
              std::to_string(almacen));
    EXPECT_EQ(filas(sucursal.db(), "select list(distinct envia) from orb_sync_tablas where grupo = 'BANCOS'"), "N");
    ArchivoAjustes ini;
    ini.lee();
    EXPECT_EQ(ini.claveAcceso().valor(), pruebas::OficinaPrueba::kAcceso);
    EXPECT_EQ(ini.empresa(), pruebas::SucursalPrueba::kEmpresa);

    pruebas::BitacoraMemoria log;
    EXPECT_TRUE(replicaUnPase(log)) << (log.lineas().empty() ? "" : log.lineas().back());
    EXPECT_TRUE(log.contiene("Sucursal: Matriz"));
}

// The window's tabs over the company: the general settings saved within
// their bounds and queued for head office, the series applied and saved,
// and the password refused when short.
TEST(ConfigCliente, GuardaGeneralYSeries) {
    pruebas::AvisosGrabados avisos;
    AdministradorConocido administrador;
    pruebas::SucursalPrueba sucursal;
    TfConfigCliente ventana;
    ASSERT_TRUE(ventana.carga()) << ventana.lEstatus->text().toStdString();
    EXPECT_GT(ventana.tree->topLevelItemCount(), 0);
    ventana.vPassword->setText("abc");
    EXPECT_FALSE(ventana.guardaGeneral());
    EXPECT_EQ(avisos.textos.back(), "Aviso del sistema: La contraseña debe tener al menos 4 caracteres.");
    ventana.vPassword->setText("clave nueva");
    ventana.vSegundos->setValue(5);
    ventana.vMaximos["maximoCatalogos"]->setValue(20000);
    ASSERT_TRUE(ventana.guardaGeneral()) << avisos.textos.back();
    EXPECT_EQ(ventana.vSegundos->value(), 10);
    EXPECT_EQ(ventana.vMaximos["maximoCatalogos"]->value(), 9999);
    EXPECT_EQ(filas(sucursal.db(), "select count(*) from orb_sync_id where tabla_id = 2000"), "1");

    ejecuta(sucursal.db(), "update or insert into cajas (caja_id, nombre) values (9501, 'Caja 1') matching (caja_id)");
    ejecuta(sucursal.db(), "insert into folios_cajas (caja_id, tipo_docto, serie) values (9501, 'V', 'X')");
    ventana.paginas->setCurrentIndex(TfConfigCliente::Series);
    ventana.fseries->vSerieGen->setText("M");
    EXPECT_FALSE(ventana.bGuardaSeries->isEnabled());
    ASSERT_TRUE(ventana.fseries->vAplicarClick());
    EXPECT_TRUE(ventana.bGuardaSeries->isEnabled());
    ASSERT_TRUE(ventana.guardaSeries()) << avisos.textos.back();
    EXPECT_EQ(filas(sucursal.db(), "select serie from folios_cajas where caja_id = 9501"), "M");
    EXPECT_EQ(filas(sucursal.db(), "select count(*) from orb_sync_id where tabla_id = 2000"), "2");
}
