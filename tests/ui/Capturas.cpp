// Renders the desktop pieces with sample content to PNG files, to look at
// them: capturas_ui <carpeta>.
#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cstdio>

#include "core/log/ArchivoLog.h"
#include "ui/Acerca.h"
#include "ui/Fuentes.h"
#include "ui/Logs.h"
#include "ui/PanelAvisos.h"
#include "ui/SkRoundedButton2.h"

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

    QWidget ventana;
    ventana.resize(624, 420);
    auto* columna = new QVBoxLayout(&ventana);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    auto* barra = new QWidget(&ventana);
    barra->setFixedHeight(33);
    barra->setAutoFillBackground(true);
    barra->setStyleSheet("background: #DDDDDD;");
    struct Boton {
        const char* caption;
        int izquierda, ancho;
        bool habilitado;
    };
    for (const Boton& b : {Boton{"Conectar", 2, 89, true}, Boton{"Replicar", 92, 90, false},
                           Boton{"Desconectar", 195, 105, false}, Boton{"Herramientas", 302, 115, true},
                           Boton{"Acerca de", 419, 95, true}}) {
        auto* boton = new vx::TRoundedSkButton(barra);
        boton->setGeometry(b.izquierda, 2, b.ancho, 26);
        boton->setCaption(b.caption);
        boton->setColor(QColor(0xF0, 0xF8, 0xFF));
        boton->setColorDown(QColor(0x00, 0xBF, 0xFF));
        boton->setEnabled(b.habilitado);
    }
    auto* banner = new vx::TPanelAvisos(&ventana);
    auto* log = new vx::TClienteLog(&ventana, vx::TArchivoLog(QDir::tempPath().toStdString() + "/capturas-logs"));
    columna->addWidget(barra);
    columna->addWidget(banner);
    columna->addWidget(log);
    for (const char* linea : kLineasMuestra) log->Log(linea);
    ventana.show();
    banner->CteMsg("Ocurrió un error al conectar a la base de datos: \r\nNo se puede conectar con el servidor de "
                   "bases de datos en 127.0.0.1:3050, verifique que esté en ejecución",
                   vx::kColorRojo);
    QCoreApplication::processEvents();

    bool ok = guarda(ventana, carpeta, "ventana.png") && guarda(*log, carpeta, "log.png") &&
              guarda(*banner, carpeta, "banner.png");
    banner->CteMsg("- Listo -", vx::kColorNormal);
    QCoreApplication::processEvents();
    ok = guarda(*banner, carpeta, "banner-una-linea.png") && ok;

    vx::TfAcerca acerca;
    acerca.show();
    QCoreApplication::processEvents();
    ok = guarda(acerca, carpeta, "acerca.png") && ok;
    return ok ? 0 : 1;
}
