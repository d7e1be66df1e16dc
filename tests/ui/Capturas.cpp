// Renders the desktop program's windows with sample content to PNG files
// (the screenshots of the README): capturas_ui <carpeta>.
#include <QApplication>
#include <QDir>
#include <QMenu>

#include <cstdio>
#include <tuple>

#include "core/log/ArchivoLog.h"
#include "ui/Acceso.h"
#include "ui/Acerca.h"
#include "ui/Bandeja.h"
#include "ui/ArbolReplicacion.h"
#include "ui/ConfigWiz.h"
#include "ui/Conecta.h"
#include "ui/SeriesDocumentos.h"
#include "ui/UsuarioVexlor.h"
#include "ui/VentanaConfig.h"
#include "ui/MainCliente.h"
#include "ui/Fuentes.h"
#include "ui/Logs.h"
#include "ui/PanelAvisos.h"

namespace {

// Fed to the main window's log one line at a time. The leading tags and the "<>" markers are what
// the log shows, including a line with two markers and blank lines.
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

// Renders the widget off its own paint path with grab(). The image format follows the file's
// extension. The printed line reports each file, and a false result makes main exit with 1.
bool guarda(QWidget& w, const QDir& carpeta, const char* nombre) {
    const QString ruta = carpeta.filePath(nombre);
    const bool ok = w.grab().save(ruta);
    std::printf("%s %s\n", ok ? "escrita" : "NO escrita", qPrintable(ruta));
    return ok;
}

// A pop-up menu as it opens.
bool guardaMenu(QMenu& menu, const QDir& carpeta, const char* nombre) {
    // Emitting aboutToShow first lets any handler that fills or updates the menu run before it is
    // drawn. Processing events lays the popup out so the capture is not blank.
    emit menu.aboutToShow();
    menu.popup(QPoint(0, 0));
    QCoreApplication::processEvents();
    const bool ok = guarda(menu, carpeta, nombre);
    menu.hide();
    return ok;
}

// A replication tree with a few groups of each kind.
vx::configuracion::ArbolTablas arbolMuestra() {
    using vx::configuracion::FilaArbol;
    // id fills both the first and the seventh position. The third text and the last flag are
    // always empty and false.
    const auto fila = [](int id, const char* grupo, const char* grupo2, const char* tipo, const char* descripcion,
                         bool envia, bool recibe) {
        return FilaArbol{id, grupo, grupo2, "", descripcion, tipo, id, envia, recibe, false};
    };
    // ARTICULOS spans two subgroups and BANCOS holds two rows in one subgroup. The two "D" rows
    // have no subgroup, and the send/receive flags vary so the tree shows mixed states.
    return vx::configuracion::ArbolTablas::construye({
        fila(1, "ARTICULOS", "Generales", "C", "Artículos", true, true),
        fila(2, "ARTICULOS", "Generales", "C", "Líneas de artículos", true, true),
        fila(3, "ARTICULOS", "Precios/Desctos/Prom.", "C", "Precios de artículos", false, true),
        fila(21, "BANCOS", "Bancos", "C", "Bancos", false, true),
        fila(60, "BANCOS", "Bancos", "C", "Cuentas Bancarias", false, true),
        fila(40, "CLIENTES", "Clientes", "C", "Clientes", true, true),
        fila(1005, "PUNTO DE VENTA", "", "D", "Documentos de punto de venta", true, false),
        fila(1014, "VENTAS", "", "D", "Documentos de ventas", true, true),
    });
}

// Fills the wizard's widgets directly with sample values. No database or server is involved: the
// wizard gets empty connections and an empty query function.
bool capturasAsistente(const QDir& carpeta) {
    vx::TfConfigWiz wiz({}, {});
    wiz.vConexiones->addItems({"Local", "Matriz"});
    for (const char* empresa : {"DEMO", "SUCURSAL_NORTE", "SUCURSAL_SUR"}) wiz.vEmpresas->addItem(empresa);
    wiz.vEmpresas->setEnabled(true);
    wiz.vEmpresas->setCurrentRow(0);
    wiz.mLog->appendPlainText("08:05:01: Creando tablas...\n08:05:09: Creando disparadores...\n"
                              "08:05:21: Se actualizó la base de datos.\nLa base de datos está actualizada.");
    wiz.vServidor->setText("oficina.ejemplo.mx");
    wiz.vPuerto->setText("4445");
    wiz.vPassword->setText("clave de acceso");
    wiz.vHuella->setText("3F:A2:...:9C");
    // Each row holds name, status and kind for the three columns of gSucursales.
    const char* sucursales[][3] = {{"Matriz", "Activa", "Normal"}, {"Norte", "Activa", "Normal"},
                                   {"Concentradora Sur", "Inactiva", "Concentradora"}};
    for (const auto& s : sucursales) {
        const int fila = wiz.gSucursales->rowCount();
        wiz.gSucursales->insertRow(fila);
        for (int c = 0; c < 3; ++c) wiz.gSucursales->setItem(fila, c, new QTableWidgetItem(s[c]));
    }
    wiz.gSucursales->selectRow(1);
    // 19 is stored as the item's data, which the wizard reads as the warehouse id.
    wiz.vAlmacen->addItem("Almacén general", 19);
    wiz.vAlmacen->setCurrentIndex(0);
    wiz.tree->fijaArbol(arbolMuestra());
    wiz.show();
    bool ok = true;
    const char* nombres[] = {"asistente-1-bienvenida.png", "asistente-2-conexion.png", "asistente-3-actualizar.png",
                             "asistente-4-servidor.png",   "asistente-5-sucursal.png", "asistente-6-replicacion.png",
                             "asistente-7-fin.png"};
    // nombres is indexed by the page id itself, so the seven names must follow the ids in order
    // from Bienvenida to Fin.
    for (int pagina = vx::TfConfigWiz::Bienvenida; pagina <= vx::TfConfigWiz::Fin; ++pagina) {
        wiz.setStartId(pagina);
        // setStartId plus restart() jumps straight to each page without passing through the
        // validation that next() would run.
        wiz.restart();
        // Set after restart(), which runs the page's initialisation, so these texts replace
        // whatever it put there.
        if (pagina == vx::TfConfigWiz::Fin) {
            wiz.lGuardando->setText("Ya está configurada esta sucursal.");
            wiz.lListo->setText("Norte\n\nEn la configuración general podrás:\n"
                                "- Configurar series para los documentos de esta empresa.\n"
                                "- Definir que información se envía o recibe.");
        }
        QCoreApplication::processEvents();
        // Putting the capture before "&& ok" keeps every capture running after an earlier failure,
        // while still remembering the failure.
        ok = guarda(wiz, carpeta, nombres[pagina]) && ok;
    }
    return ok;
}

// The folio rows of a company with two cash registers and three ERP
// branches, as the series frame shows them.
void seriesMuestra(vx::TfSeriesDocumentos& marco) {
    using namespace vx::configuracion;
    // Starts from empty lists. fila appends a record to one list, sets its fields by name and
    // saves it.
    SeriesCargadas s = seriesVacias();
    const auto fila = [&](ListaSeries lista, std::vector<std::pair<const char*, const char*>> campos) {
        vx::TablaMemoria& t = *s.listas[lista];
        t.agrega();
        for (const auto& [nombre, valor] : campos) t.campo(std::string_view(nombre)).setTexto(valor);
        t.graba();
    };
    // Two registers, each with its own series: "Caja 1" has three document types and "Caja 2" has
    // two, all with counter 120.
    for (const auto& [caja, tipo, serie] : {std::tuple{"Caja 1", "V", "NTE"}, {"Caja 1", "D", "NTE"},
                                            {"Caja 1", "R", "NTE"}, {"Caja 2", "V", "NTF"}, {"Caja 2", "D", "NTF"}})
        fila(Cajas, {{"Caja", caja}, {"tipo_docto", tipo}, {"Serie", serie}, {"Consecutivo", "120"}});
    for (const char* concepto : {"Entrada por ajuste", "Entrada por traspaso", "Salida por ajuste", "Salida por traspaso"})
        fila(ConceptosIN, {{"Concepto", concepto}, {"Serie", "NTE"}, {"Consecutivo", "15"}, {"sucursal_id", "1"}});
    for (const char* tipo : {"C", "D", "O", "R"})
        fila(Compras, {{"tipo_docto", tipo}, {"Serie", "NTE"}, {"Consecutivo", "8"}, {"sucursal_id", "1"}});
    for (const auto& [tipo, modalidad, serie] : {std::tuple{"F", "CFDI", "NTE"}, {"F", "TRADICIONAL", "NTF"},
                                                 {"P", "", "NTE"}, {"R", "", "NTE"}})
        fila(Ventas, {{"tipo_docto", tipo}, {"modalidad", modalidad}, {"Serie", serie}, {"Consecutivo", "42"},
                      {"sucursal_id", "1"}});
    for (const char* concepto : {"Cargo", "Pago"}) {
        fila(ConceptosCP, {{"Concepto", concepto}, {"Serie", "NTE"}, {"Consecutivo", "3"}, {"sucursal_id", "1"}});
        // This list's counter field is named "Consec", not "Consecutivo" like the others.
        fila(ConceptosCC, {{"Concepto", concepto}, {"Serie", "NTE"}, {"Consec", "27"}, {"sucursal_id", "1"}});
    }
    s.folioInventario = "NTE1";
    // The three branches are passed out of id order, and the flag is set only on id 1.
    marco.muestra(std::move(s), {{2, "Centro", false}, {1, "Matriz", true}, {3, "Norte", false}});
}

bool capturasConfiguracion(const QDir& carpeta) {
    vx::TfConfigCliente ventana;
    ventana.vServidor->setText("oficina.ejemplo.mx");
    ventana.vPuerto->setValue(4445);
    ventana.vSegundos->setValue(60);
    ventana.vReconexion->setValue(20);
    ventana.vPassword->setText("clave de acceso");
    // vMaximos maps each setting key to its spin box. The catalogue limit gets 9999 and every
    // other limit gets 100.
    for (auto& [clave, caja] : ventana.vMaximos) caja->setValue(clave == "maximoCatalogos" ? 9999 : 100);
    // Both labels are links, as the window shows its connection and company.
    ventana.lConexion->setText("<a href='c'>Local</a>");
    ventana.lEmpresa->setText("<a href='e'>DEMO</a>");
    ventana.vDiasCola->setValue(20);
    ventana.vDiasLogs->setValue(25);
    ventana.cExistencias->setChecked(true);
    ventana.vExistencias->setValue(65);
    ventana.tree->fijaArbol(arbolMuestra());
    // Fills the series frame through the helper above, then sets the general series and the
    // required folio by hand.
    seriesMuestra(*ventana.fseries);
    ventana.fseries->vSerieGen->setText("NTE");
    ventana.fseries->vFolioReq->setText("NTE15");
    ventana.show();
    bool ok = true;
    const std::pair<int, const char*> pestanas[] = {{vx::TfConfigCliente::General, "configuracion-general.png"},
                                                    {vx::TfConfigCliente::Series, "configuracion-series.png"},
                                                    {vx::TfConfigCliente::Replicacion, "configuracion-replicacion.png"}};
    for (const auto& [pestana, nombre] : pestanas) {
        // Each tab is selected and its events processed before the capture, so the grab shows the
        // tab's content.
        ventana.paginas->setCurrentIndex(pestana);
        QCoreApplication::processEvents();
        ok = guarda(ventana, carpeta, nombre) && ok;
    }
    // The series frame is also saved on its own, at its size inside the window.
    ok = guarda(*ventana.fseries, carpeta, "series-documentos.png") && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // Defaults to offscreen rendering so the program runs without a display, while a platform set
    // by the caller still wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacion(argc, argv);
    // Checked after QApplication is built, because the constructor removes Qt's own options from
    // argc and argv, leaving only the folder. Wrong use exits with 2.
    if (argc != 2) {
        std::fprintf(stderr, "uso: capturas_ui <carpeta>\n");
        return 2;
    }
    QDir carpeta(QString::fromLocal8Bit(argv[1]));
    // mkpath(".") creates the folder and any missing parents.
    carpeta.mkpath(".");
    // Fonts are registered before any window is built, so every capture uses them.
    vx::RegistraFuentes();
    bool ok = true;

    // The main window as it looks while replicating: the buttons of a
    // connected client, a status message in the banner, the log's markers.
    vx::TfMainCliente ventana;
    ventana.fijaTitulos("Vexlor Cliente - DEMO", "Vexlor Sucursal - DEMO");
    vx::EstadoControlador conectado;
    // A connected, loaded client with the connect and tools buttons turned off, as during
    // replication.
    conectado.cargado = conectado.conectado = true;
    conectado.bConecta = conectado.bTools = false;
    ventana.muestraEstado(conectado);
    ventana.resize(624, 520);
    vx::TClienteLog* log = &ventana.log();
    vx::TPanelAvisos* banner = &ventana.pAvisos();
    for (const char* linea : kLineasMuestra) log->Log(linea);
    ventana.show();
    // The progress message is shown first for "replicando.png". The banner is then given a
    // two-line red error for the next captures.
    ventana.CteMsg("Replicando ARTICULOS: 1250 de 4000 registros");
    QCoreApplication::processEvents();
    ok = guarda(ventana, carpeta, "replicando.png");
    // The "\r\n" splits the message, so the banner is captured with two lines.
    banner->CteMsg("Ocurrió un error al conectar a la base de datos: \r\nNo se puede conectar con el servidor de "
                   "bases de datos en 127.0.0.1:3050, verifique que esté en ejecución",
                   vx::kColorRojo);
    QCoreApplication::processEvents();
    // The whole window, then the log and the banner alone, are saved from the same state.
    ok = guarda(ventana, carpeta, "ventana.png") && guarda(*log, carpeta, "log.png") &&
         guarda(*banner, carpeta, "banner.png") && ok;
    // A short normal-coloured message gives the single-line look of the banner.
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

    // The three strings of each TConn are passed by position.
    vx::TConn local{"", "/var/lib/microsip/", "localhost:/var/lib/microsip/"};
    vx::TfConecta conecta({{"Local", local}, {"Matriz", {"matriz/3050", "/datos/", "matriz/3050:/datos/"}}});
    conecta.show();
    // The connection is chosen after show() so the capture shows the selected entry.
    conecta.vConexiones->setCurrentText("Local");
    QCoreApplication::processEvents();
    ok = guarda(conecta, carpeta, "conexion.png") && ok;
    for (const char* empresa : {"DEMO", "SUCURSAL_NORTE", "SUCURSAL_SUR"}) conecta.vEmpresas->addItem(empresa);
    conecta.vEmpresas->setCurrentRow(0);
    // After the company list is filled by hand, muestraEmpresa switches the dialog to its company
    // view.
    conecta.muestraEmpresa();
    QCoreApplication::processEvents();
    ok = guarda(conecta, carpeta, "empresa.png") && ok;

    // Both menus come from the main window, so they render even without a tray host.
    ok = guardaMenu(ventana.bandeja().pmTray(), carpeta, "bandeja.png") && ok;
    ok = guardaMenu(ventana.pmTools(), carpeta, "herramientas.png") && ok;
    ok = capturasAsistente(carpeta) && ok;
    ok = capturasConfiguracion(carpeta) && ok;

    vx::TfUsuario usuario("localhost:/var/lib/microsip/DEMO.FDB", "localhost");
    usuario.vPassword->setText("contraseña");
    usuario.mLog->appendPlainText("Se creó el usuario de Vexlor");
    usuario.show();
    QCoreApplication::processEvents();
    ok = guarda(usuario, carpeta, "usuario-vexlor.png") && ok;
    // 0 only if every file was written. Any failed capture gives 1.
    return ok ? 0 : 1;
}
