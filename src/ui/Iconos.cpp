/*
 * Maps each icon to an SVG under the ":/vexlor/iconos/" resource prefix and returns it either as
 * raw SVG bytes or as a QIcon.
 */
#include "ui/Iconos.h"

#include <QFile>

#include "ui/Recursos.h"

namespace vx {
namespace {

const char* archivo(Icono i) {
    switch (i) {
    case Icono::Conectar: return "conectar";
    case Icono::Replicar: return "replicar";
    case Icono::Desconectar: return "desconectar";
    case Icono::Herramientas: return "herramientas";
    case Icono::Acerca: return "acerca";
    case Icono::Mostrar: return "mostrar";
    case Icono::Asistente: return "asistente";
    case Icono::Configuracion: return "configuracion";
    case Icono::Actualizar: return "actualizar";
    case Icono::Bandeja: return "bandeja";
    }
    return "";
}

// For example, Icono::Replicar gives ":/vexlor/iconos/replicar.svg".
QString ruta(Icono i) {
    return QStringLiteral(":/vexlor/iconos/%1.svg").arg(QLatin1String(archivo(i)));
}

}  // namespace

QByteArray svgIcono(Icono i) {
    // The resources must be initialized before the path can be found.
    inicializaRecursosUI();
    QFile f(ruta(i));
    // An empty byte array means the resource could not be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QIcon icono(Icono i) {
    inicializaRecursosUI();
    return QIcon(ruta(i));
}

}  // namespace vx
