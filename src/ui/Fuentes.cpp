/*
 * Loads the two bundled fonts from the program's resources into the application font database. It
 * keeps each family name so that hrFont and fuenteLog can use it, or fall back to a system font
 * when it is absent.
 */
#include "ui/Fuentes.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

#include "ui/Recursos.h"

namespace vx {
namespace {

struct FuenteRecurso {
    const char* nombre;
    const char* ruta;
    // The family stays empty when registration fails. That is how both font getters choose their
    // fallback.
    QString familia;  // empty until registered
};

FuenteRecurso gNotoSans{"NOTOSANS", ":/vexlor/fuentes/NotoSans-Regular.ttf", {}};
FuenteRecurso gJetBrains{"JETBRAINS", ":/vexlor/fuentes/JetBrainsMono-Light.ttf", {}};

// The error is collected rather than thrown, so a failure of the first font does not stop the
// second from being tried.
void registra(FuenteRecurso& fuente, QStringList& errores) {
    try {
        fuente.familia = registraFuente(QString::fromLatin1(fuente.nombre), QString::fromLatin1(fuente.ruta));
    } catch (const ErrorFuente& e) {
        errores << QString::fromUtf8(e.what());
    }
}

}  // namespace

QString registraFuente(const QString& nombre, const QString& ruta) {
    QFile archivo(ruta);
    if (!archivo.exists()) throw ErrorFuente(("No se encontró el recurso \"" + nombre + "\".").toStdString());
    if (!archivo.open(QIODevice::ReadOnly)) throw ErrorFuente("No se pudo cargar el recurso de fuente.");
    const QByteArray datos = archivo.readAll();
    if (datos.isEmpty()) throw ErrorFuente("Recurso de fuente inválido.");
    const int id = QFontDatabase::addApplicationFontFromData(datos);
    // A negative id means the data was refused, and it is treated the same as a font with no
    // families.
    const QStringList familias = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (familias.isEmpty()) throw ErrorFuente("No se pudo registrar la fuente en memoria.");
    // A font file can declare several families; only the first is kept.
    return familias.front();
}

void RegistraFuentes() {
    inicializaRecursosUI();
    QStringList errores;
    registra(gNotoSans, errores);
    registra(gJetBrains, errores);
    // One message reports every failure, one reason per line.
    if (!errores.isEmpty()) throw ErrorFuente(errores.join("\r\n").toStdString());
}

QFont hrFont() {
    QFont f = gNotoSans.familia.isEmpty() ? QFont() : QFont(gNotoSans.familia);
    f.setPixelSize(13);
    return f;
}

QFont fuenteLog() {
    QFont f = gJetBrains.familia.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                           : QFont(gJetBrains.familia);
    f.setPointSize(11);
    // The light weight is set only for JetBrains Mono; the system fixed font keeps its own weight.
    if (!gJetBrains.familia.isEmpty()) f.setWeight(QFont::Light);
    // The log shows its markers as typed: no "->" arrow ligature.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

}  // namespace vx
