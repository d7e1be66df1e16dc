#pragma once
// The program's pictures (SVG resources of our own): the tool-bar buttons'
// icons, the menus' pictures and the tray icon.
#include <QByteArray>
#include <QIcon>

namespace vx {

enum class Icono { Conectar, Replicar, Desconectar, Herramientas, Acerca, Mostrar, Asistente, Configuracion,
                   Actualizar, Bandeja };

// The SVG document of the picture.
QByteArray svgIcono(Icono icono);
QIcon icono(Icono icono);

}  // namespace vx
