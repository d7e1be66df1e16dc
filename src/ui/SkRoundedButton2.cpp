/*
 * Paints and drives the rounded tool-bar button by hand. Each setter stores its value and asks for
 * a repaint, and paintEvent reads the enabled state and fPresionado to pick the fill, the text
 * colour and a one-pixel shift. The mouse handlers set fPresionado on a left press and clear it on
 * the left release. Click, and so OnClick, runs only when the press is still marked and the button
 * is enabled. changeEvent drops the mark when the button is disabled.
 */
#include "ui/SkRoundedButton2.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/Fuentes.h"

namespace vx {
namespace {

// The fill and text colour of a disabled button; they win over the pressed and normal colours.
const QColor kFondoDeshabilitado(0xDD, 0xDD, 0xDD);
const QColor kTextoDeshabilitado(0xC0, 0xC0, 0xC0);
// Fixed baseline of the caption in pixels from the top, whatever the button's height.
constexpr qreal kBaseTexto = 18;

}  // namespace

TRoundedSkButton::TRoundedSkButton(QWidget* parent) : QWidget(parent) { setFont(hrFont()); }

void TRoundedSkButton::setCaption(const QString& caption) {
    // An unchanged caption or radius skips the repaint.
    if (caption == fCaption) return;
    fCaption = caption;
    update();
}

void TRoundedSkButton::setSvg(const QByteArray& documento) {
    fSvg = documento;
    // The renderer is reloaded on every call; a document it cannot parse leaves isValid false, so
    // paintEvent draws no icon.
    fIcono.load(fSvg);
    update();
}

void TRoundedSkButton::setPosicionSvg(qreal x, qreal y) {
    fPosicionSvg = {x, y};
    update();
}

void TRoundedSkButton::setCornerRadius(qreal radio) {
    if (radio == fCornerRadius) return;
    fCornerRadius = radio;
    update();
}

void TRoundedSkButton::setColor(const QColor& color) {
    fColor = color;
    update();
}

void TRoundedSkButton::setColorDown(const QColor& color) {
    fColorDown = color;
    update();
}

void TRoundedSkButton::setFontColor(const QColor& color) {
    fFontColor = color;
    update();
}

void TRoundedSkButton::Click() {
    if (fOnClick) fOnClick();
}

void TRoundedSkButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Half-pixel inset: the outline covers the first and the last pixel
    // exactly instead of blurring over two.
    const QRectF caja(0.5, 0.5, width() - 1, height() - 1);
    p.setPen(QPen(Qt::black, 1));
    // The disabled fill wins over the pressed one, so a disabled button never looks pressed.
    p.setBrush(!isEnabled() ? kFondoDeshabilitado : fPresionado ? fColorDown : fColor);
    p.drawRoundedRect(caja, fCornerRadius, fCornerRadius);

    const QPointF desplazamiento = fPresionado ? QPointF(1, 1) : QPointF(0, 0);
    const qreal anchoTexto = QFontMetricsF(font()).horizontalAdvance(fCaption);
    p.setFont(font());
    p.setPen(isEnabled() ? fFontColor : kTextoDeshabilitado);
    // The caption is centred on (width + 20) / 2, not width / 2: with width 100 and a caption 40
    // wide, x = 120 / 2 - 20 = 40, so the text spans 40 to 80 and its centre sits 10 px right of
    // the button's centre.
    p.drawText(QPointF((0 + width() + 20) / 2.0 - anchoTexto / 2, kBaseTexto) + desplazamiento, fCaption);

    // The icon keeps its own default size at fPosicionSvg and is not scaled to the button.
    if (!fSvg.isEmpty() && fIcono.isValid())
        fIcono.render(&p, QRectF(fPosicionSvg + desplazamiento, fIcono.defaultSize()));
}

void TRoundedSkButton::mousePressEvent(QMouseEvent* evento) {
    if (evento->button() != Qt::LeftButton) return;
    fPresionado = true;
    update();
}

void TRoundedSkButton::mouseReleaseEvent(QMouseEvent* evento) {
    if (evento->button() != Qt::LeftButton) return;
    // The press must have started on this button, and the button must still be enabled. The mark
    // is cleared and the repaint queued before Click, so OnClick sees an unpressed button.
    const bool pulsa = fPresionado && isEnabled();
    fPresionado = false;
    update();
    if (pulsa) Click();
}

void TRoundedSkButton::changeEvent(QEvent* evento) {
    // Disabling while pressed leaves no pressed mark behind.
    if (evento->type() == QEvent::EnabledChange) {
        if (!isEnabled()) fPresionado = false;
        update();
    }
    QWidget::changeEvent(evento);
}

}  // namespace vx
