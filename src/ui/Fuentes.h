#pragma once
// The two fonts the program carries in its resources: "NOTOSANS" (Noto Sans,
// the banner and the tool-bar buttons) and "JETBRAINS" (JetBrains Mono Light,
// the log pane), registered for this process only.
#include <QFont>
#include <QString>

#include <stdexcept>

namespace vx {

struct ErrorFuente : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Registers both fonts. Throws ErrorFuente with the reasons (one line each)
// when either could not be registered; the other is registered all the same
// and the missing one falls back to a system font.
void RegistraFuentes();

// Loads the font of the resource `nombre` stored at `ruta` (a resource or file
// path) and returns its family. Throws ErrorFuente:
// "No se encontró el recurso "<nombre>".", "No se pudo cargar el recurso de
// fuente.", "Recurso de fuente inválido." or "No se pudo registrar la fuente
// en memoria.".
QString registraFuente(const QString& nombre, const QString& ruta);

// The banner and button font: Noto Sans at 13 pixels (the application font
// at 13 pixels until Noto Sans is registered).
QFont hrFont();
// The log pane's font: JetBrains Mono Light at 11 points (the system
// monospace font until it is registered).
QFont fuenteLog();

}  // namespace vx
