/*
 * Breaks the banner's message into lines that fit its width and draws them centred over a
 * gradient. acomodaAviso works with any width-measuring function; the widget passes one built from
 * its font's metrics. acomoda recomputes the lines and the fixed height whenever the message, the
 * font or the width changes, and paintEvent only draws the stored lines.
 */
#include "ui/PanelAvisos.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>
#include <limits>

#include "core/Texto.h"
#include "ui/Fuentes.h"

namespace vx {
namespace {

// Width held back from the banner when breaking lines and when centring them.
constexpr qreal kMargen = 10;

// The longest start of `linea` (at least one character) no wider than `ancho`.
qsizetype corteEntreCaracteres(const QString& linea, qreal ancho, const MedidaTexto& mide) {
    qsizetype largo = 1;
    // At least the first character, both halves of a surrogate pair, is kept even if too wide, so
    // every cut moves forward.
    if (linea.size() > 1 && linea[0].isHighSurrogate()) largo = 2;
    for (qsizetype n = largo + 1; n < linea.size(); ++n) {
        // Never ends a part between a high surrogate and its partner.
        if (linea[n - 1].isHighSurrogate()) continue;
        if (mide(linea.left(n)) > ancho) break;
        largo = n;
    }
    return largo;
}

// Where the first line of `linea` ends: at its last blanks until it fits.
qsizetype corte(const QString& linea, qreal ancho, const MedidaTexto& mide) {
    QString parte = linea;
    // Example: "abc def ghi" too wide becomes "abc def", then "abc", stopping at the first that
    // fits; a part with no blank after its first character falls to cutting between characters.
    while (mide(parte) > ancho && parte.size() > 1) {
        const qsizetype blanco = parte.lastIndexOf(' ');
        if (blanco <= 0) return corteEntreCaracteres(parte, ancho, mide);
        parte = parte.left(blanco).trimmed();
    }
    return parte.size();
}

}  // namespace

QStringList acomodaAviso(const QString& texto, qreal anchoMaximo, const MedidaTexto& mide) {
    QStringList pendientes;
    for (const auto& l : divideLineas(texto.toStdString())) pendientes << QString::fromStdString(l);
    QStringList lineas;
    // Each remainder goes back to the front, so it is laid out before the next source line; every
    // pass takes at least one character, so the loop ends.
    while (!pendientes.isEmpty()) {
        const QString linea = pendientes.takeFirst().trimmed();
        const qsizetype largo = corte(linea, anchoMaximo, mide);
        lineas << linea.left(largo);
        const QString resto = linea.mid(largo).trimmed();
        if (!resto.isEmpty()) pendientes.prepend(resto);
    }
    return lineas;
}

TPanelAvisos::TPanelAvisos(QWidget* parent) : QWidget(parent), fFuente(hrFont()) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    acomoda();
}

void TPanelAvisos::setFuente(const QFont& fuente) {
    fFuente = fuente;
    acomoda();
}

void TPanelAvisos::CteMsg(const std::string& msg, Color) {
    fMsg = QString::fromStdString(msg);
    acomoda();
}

qreal TPanelAvisos::interlineado() const { return QFontMetricsF(fFuente).lineSpacing(); }

void TPanelAvisos::acomoda() {
    const QFontMetricsF medidas(fFuente);
    // Not laid out yet: no room to measure against, so nothing is broken.
    const qreal ancho = width() > kMargen ? width() - kMargen : std::numeric_limits<qreal>::max();
    fLineas = acomodaAviso(fMsg, ancho, [&](const QString& s) { return medidas.horizontalAdvance(s); });
    const auto renglones = std::max<qsizetype>(1, fLineas.size());
    // Example: line spacing 16 with 3 lines gives 16 × 3 × 1.2 = 57.6, rounded to 58 pixels; an
    // empty message still reserves one line.
    setFixedHeight(static_cast<int>(std::lround(interlineado() * static_cast<qreal>(renglones) * 1.2)));
    update();
}

void TPanelAvisos::resizeEvent(QResizeEvent* evento) {
    QWidget::resizeEvent(evento);
    acomoda();
}

void TPanelAvisos::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient degradado(0, 0, width(), 0);
    degradado.setColorAt(0, QColor(0xAD, 0xD8, 0xE6));
    degradado.setColorAt(0.8, QColor(0xAD, 0xD8, 0xE6));
    degradado.setColorAt(1, Qt::white);
    p.fillRect(rect(), degradado);

    p.setFont(fFuente);
    p.setPen(Qt::black);
    const QFontMetricsF medidas(fFuente);
    const qreal ls = interlineado();
    // First baseline at 0.85 of the line spacing, later ones 1.1 apart, inside the 1.2 per line
    // reserved by acomoda.
    qreal base = 0.85 * ls;
    for (const QString& linea : fLineas) {
        // Centred on the banner's middle shifted left by kMargen.
        const qreal x = (width() / 2.0 - kMargen) - medidas.horizontalAdvance(linea) / 2;
        p.drawText(QPointF(x, base), linea);
        base += 1.1 * ls;
    }
}

}  // namespace vx
