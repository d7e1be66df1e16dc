// Renders the desktop program's windows with sample content to PNG files
// (the screenshots of the README): capturas_ui <carpeta>.
#include <QApplication>
#include <QDir>
#include <QMenu>

#include <cstdio>

#include "core/log/ArchivoLog.h"
#include "ui/Acceso.h"
#include "ui/Acerca.h"
#include "ui/Bandeja.h"
#include "ui/Conecta.h"
#include "ui/MainCliente.h"
#include "ui/Fuentes.h"
#include "ui/Logs.h"
#include "ui/PanelAvisos.h"

namespace {

const char* const kLineasMuestra[] = {
    "Vexlor Cliente 4.12.2.0",
    "",
    " Empresa: DEMO",
    "<b>Sucursal: Centro",
    "Conectando a: 127.0.0.1:8090 - 13-dic-2026 08:05:01",
    "Conectado ",
    "Replicando <f>13-dic-2026 08:05:04",
    "-> Enviando ARTICULOS",
    "   leidos 1250 registros: 00:01.234",
    "  <> Error al aplicar el documento A00000012",
    "<b>Error <> con dos marcas",
    "Listo.",
    "",
    "<i>Desconectado",
};

bool guarda(QWidget& w, const QDir& carpeta, const char* nombre) {
    const QString ruta = carpeta.filePath(nombre);
    const bool ok = w.grab().save(ruta);
    std::printf("%s %s\n", ok ? "escrita" : "NO escrita", qPrintable(ruta));
    return ok;
}

// A pop-up menu as it opens.
bool guardaMenu(QMenu& menu, const QDir& carpeta, const char* nombre) {
    emit menu.aboutToShow();
    menu.popup(QPoint(0, 0));
    QCoreApplication::processEvents();
    const bool ok = guarda(menu, carpeta, nombre);
    menu.hide();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacion(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: capturas_ui <carpeta>\n");
        return 2;
    }
    QDir carpeta(QString::fromLocal8Bit(argv[1]));
    carpeta.mkpath(".");
    vx::RegistraFuentes();
    bool ok = true;

    // The main window as it looks while replicating: the buttons of a
    // connected client, a status message in the banner, the log's markers.
    vx::TfMainCliente ventana;
    ventana.fijaTitulos("Vexlor Cliente - DEMO", "Vexlor Sucursal - DEMO");
    vx::EstadoControlador conectado;
    conectado.cargado = conectado.conectado = true;
    conectado.bConecta = conectado.bTools = false;
    ventana.muestraEstado(conectado);
    ventana.resize(624, 520);
    vx::TClienteLog* log = &ventana.log();
    vx::TPanelAvisos* banner = &ventana.pAvisos();
    for (const char* linea : kLineasMuestra) log->Log(linea);
    ventana.show();
    ventana.CteMsg("Replicando ARTICULOS: 1250 de 4000 registros");
    QCoreApplication::processEvents();
    ok = guarda(ventana, carpeta, "replicando.png");
    banner->CteMsg("Ocurrió un error al conectar a la base de datos: \r\nNo se puede conectar con el servidor de "
                   "bases de datos en 127.0.0.1:3050, verifique que esté en ejecución",
                   vx::kColorRojo);
    QCoreApplication::processEvents();
    ok = guarda(ventana, carpeta, "ventana.png") && guarda(*log, carpeta, "log.png") &&
         guarda(*banner, carpeta, "banner.png") && ok;
    banner->CteMsg("- Listo -", vx::kColorNormal);
    QCoreApplication::processEvents();
    ok = guarda(*banner, carpeta, "banner-una-linea.png") && ok;

    vx::TfAcerca acerca;
    acerca.show();
    QCoreApplication::processEvents();
    ok = guarda(acerca, carpeta, "acerca.png") && ok;

    vx::TfAcceso acceso;
    acceso.setWindowTitle("Cerrar Vexlor");
    acceso.vPass->setText("contraseña");
    acceso.show();
    QCoreApplication::processEvents();
    ok = guarda(acceso, carpeta, "acceso.png") && ok;

    vx::TConn local{"", "/var/lib/microsip/", "localhost:/var/lib/microsip/"};
    vx::TfConecta conecta({{"Local", local}, {"Matriz", {"matriz/3050", "/datos/", "matriz/3050:/datos/"}}});
    conecta.show();
    conecta.vConexiones->setCurrentText("Local");
    QCoreApplication::processEvents();
    ok = guarda(conecta, carpeta, "conexion.png") && ok;
    for (const char* empresa : {"DEMO", "SUCURSAL_NORTE", "SUCURSAL_SUR"}) conecta.vEmpresas->addItem(empresa);
    conecta.vEmpresas->setCurrentRow(0);
    conecta.muestraEmpresa();
    QCoreApplication::processEvents();
    ok = guarda(conecta, carpeta, "empresa.png") && ok;

    ok = guardaMenu(ventana.bandeja().pmTray(), carpeta, "bandeja.png") && ok;
    ok = guardaMenu(ventana.pmTools(), carpeta, "herramientas.png") && ok;
    return ok ? 0 : 1;
}
