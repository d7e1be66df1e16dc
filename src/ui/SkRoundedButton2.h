#pragma once
// TRoundedSkButton: the rounded tool-bar button. A rounded rectangle in its
// colour (another while pressed, #DDDDDD when disabled) outlined in black,
// with a caption and an optional SVG icon that shift one pixel while pressed.
// A release after a press runs OnClick while the button is enabled.
#include <QColor>
#include <QSvgRenderer>
#include <QWidget>

#include <functional>

namespace vx {

class TRoundedSkButton final : public QWidget {
    Q_OBJECT
public:
    explicit TRoundedSkButton(QWidget* parent = nullptr);

    const QString& Caption() const { return fCaption; }
    void setCaption(const QString& caption);
    // The icon's SVG document; empty draws no icon.
    const QByteArray& svg() const { return fSvg; }
    void setSvg(const QByteArray& documento);
    // Position of the icon's top-left corner.
    void setPosicionSvg(qreal x, qreal y);
    qreal CornerRadius() const { return fCornerRadius; }
    void setCornerRadius(qreal radio);
    void setColor(const QColor& color);
    void setColorDown(const QColor& color);
    void setFontColor(const QColor& color);
    void setOnClick(std::function<void()> alPulsar) { fOnClick = std::move(alPulsar); }

    bool presionado() const { return fPresionado; }
    // Runs OnClick when one is set.
    void Click();

protected:
    void paintEvent(QPaintEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;
    void changeEvent(QEvent* evento) override;

private:
    QString fCaption;
    QByteArray fSvg;
    QSvgRenderer fIcono;
    QPointF fPosicionSvg{3, 3};
    qreal fCornerRadius = 10;
    QColor fColor{0, 0, 0, 0};
    QColor fColorDown{0, 0, 0, 0};
    QColor fFontColor{Qt::black};
    std::function<void()> fOnClick;
    bool fPresionado = false;
};

}  // namespace vx
