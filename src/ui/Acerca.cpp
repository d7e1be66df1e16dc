/*
 * Builds the about window and its clickable link label. TfAcerca lays out a picture rendered from
 * an SVG resource, a title, the version text and the web link in a white column. Each showing
 * centres the window on its screen and starts a single-shot timer that closes it. setInicial
 * switches between a bordered dialog and a frameless splash, and redondeaEsquinas, called after
 * that switch, on show and on resize, keeps a rounded mask only in splash mode.
 */
#include "ui/Acerca.h"

#include <QDesktopServices>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSvgRenderer>
#include <QSysInfo>
#include <QUrl>
#include <QVBoxLayout>

#include "core/Version.h"
#include "ui/Recursos.h"

namespace vx {
namespace {

// The window has a fixed client size; the picture fills a square kLadoImagen pixels wide at the
// top.
constexpr int kAnchoCliente = 273, kAltoCliente = 361, kLadoImagen = 256;
constexpr qreal kRadioEsquina = 15;  // corner ellipses of 30 x 30
// Single border, system menu only. Qt drops a frameless hint while any of
// these is present, so the splash uses its own set.
constexpr Qt::WindowFlags kBanderasAcerca = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
// Only the dialog and frameless hints, so Qt keeps the splash without a border.
constexpr Qt::WindowFlags kBanderasPresentacion = Qt::Dialog | Qt::FramelessWindowHint;

QFont fuente(const char* familia, int pixeles, bool negrita) {
    QFont f(QString::fromLatin1(familia));
    // Sizes are in pixels, not points.
    f.setPixelSize(pixeles);
    f.setBold(negrita);
    return f;
}

QLabel* etiqueta(const QString& texto, const QFont& f, QWidget* padre) {
    auto* l = new QLabel(texto, padre);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    // Black whatever the palette, on the window's white background.
    l->setStyleSheet("color: black;");
    return l;
}

// The picture scaled into the square, keeping its proportions, on transparency.
QPixmap imagenProducto() {
    QSvgRenderer svg(QStringLiteral(":/vexlor/imagenes/vexlor.svg"));
    QImage imagen(kLadoImagen, kLadoImagen, QImage::Format_ARGB32_Premultiplied);
    imagen.fill(Qt::transparent);
    QPainter p(&imagen);
    QSizeF tam = svg.defaultSize();
    // Fits inside the square with its proportions, e.g. a 512 x 256 drawing becomes 256 x 128 and
    // is drawn 64 pixels down.
    tam.scale(kLadoImagen, kLadoImagen, Qt::KeepAspectRatio);
    svg.render(&p, QRectF(QPointF((kLadoImagen - tam.width()) / 2, (kLadoImagen - tam.height()) / 2), tam));
    return QPixmap::fromImage(imagen);
}

}  // namespace

QString nombreArquitectura(const QString& cpu) {
    // Any other name is returned as it is, e.g. "arm64".
    if (cpu == "x86_64") return "x64";
    if (cpu == "i386") return "x86";
    return cpu;
}

// Fills the program version and the build's architecture, so an x86_64 build ends in "(x64)".
QString textoVersionPrograma() {
    return QStringLiteral("Versión %1 (%2)")
        .arg(QString::fromLatin1(kVersionPrograma), nombreArquitectura(QSysInfo::buildCpuArchitecture()));
}

TEtiquetaEnlace::TEtiquetaEnlace(const QString& texto, QUrl direccion, QWidget* parent)
    : QLabel(texto, parent), fDireccion(std::move(direccion)) {
    setCursor(Qt::PointingHandCursor);
    setAlignment(Qt::AlignCenter);
    // Starts plain: black, not underlined.
    resalta(false);
}

void TEtiquetaEnlace::resalta(bool encima) {
    QFont f = font();
    f.setUnderline(encima);
    setFont(f);
    // The style sheet sets the colour, so it wins over the label's palette.
    const QColor color = encima ? palette().color(QPalette::Highlight) : QColor(Qt::black);
    setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
}

void TEtiquetaEnlace::enterEvent(QEnterEvent* evento) {
    resalta(true);
    QLabel::enterEvent(evento);
}

void TEtiquetaEnlace::leaveEvent(QEvent* evento) {
    resalta(false);
    QLabel::leaveEvent(evento);
}

void TEtiquetaEnlace::mouseReleaseEvent(QMouseEvent* evento) {
    // Opens only on a left-button release inside the label, so dragging out before releasing opens
    // nothing.
    if (evento->button() == Qt::LeftButton && rect().contains(evento->position().toPoint()))
        QDesktopServices::openUrl(fDireccion);
    QLabel::mouseReleaseEvent(evento);
}

TfAcerca::TfAcerca(QWidget* parent) : QDialog(parent, kBanderasAcerca) {
    // Registers the resources before imagenProducto reads the SVG from them.
    inicializaRecursosUI();
    setWindowTitle(QStringLiteral("Acerca de..."));
    setFixedSize(kAnchoCliente, kAltoCliente);
    setAutoFillBackground(true);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, Qt::white);
    setPalette(paleta);

    Image1 = new QLabel(this);
    Image1->setFixedSize(kLadoImagen, kLadoImagen);
    Image1->setPixmap(imagenProducto());
    Label1 = etiqueta(QStringLiteral("Vexlor Sucursal"), fuente("Arial", 29, true), this);
    lbVersion = etiqueta(textoVersionPrograma(), fuente("Arial", 16, true), this);
    // Shows only the host of the address, while a click opens the whole address.
    lb_link = new TEtiquetaEnlace(QUrl(kSitioFabricante).host(), QUrl(kSitioFabricante), this);
    lb_link->setFont(fuente("Calibri", 16, false));

    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(8, 4, 8, 8);
    columna->setSpacing(2);
    columna->addWidget(Image1, 0, Qt::AlignHCenter);
    columna->addWidget(Label1);
    columna->addWidget(lbVersion);
    columna->addWidget(lb_link);
    columna->addStretch();

    tClose2.setSingleShot(true);
    tClose2.setInterval(kCierreMs);
    // The timer is a member and single-shot: it fires once per start and calls close, not accept.
    connect(&tClose2, &QTimer::timeout, this, &QDialog::close);
}

void TfAcerca::setInicial(bool inicial) {
    fInicial = inicial;
    // Qt hides a visible window when its flags change, so this call belongs before show.
    setWindowFlags(inicial ? kBanderasPresentacion : kBanderasAcerca);
    redondeaEsquinas();
}

void TfAcerca::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Centres on the screen's available area after the base class has shown the window.
    if (const QScreen* pantalla = screen()) move(pantalla->availableGeometry().center() - rect().center());
    redondeaEsquinas();
    // Restarts the timer on every showing, so each one gets the whole interval.
    tClose2.start();
}

void TfAcerca::resizeEvent(QResizeEvent* evento) {
    QDialog::resizeEvent(evento);
    redondeaEsquinas();
}

// The splash's window region: the window's bounds with rounded corners; no
// region when it cannot be made.
void TfAcerca::redondeaEsquinas() {
    // The bordered about window has no mask.
    if (!fInicial) {
        clearMask();
        return;
    }
    QPainterPath contorno;
    contorno.addRoundedRect(QRectF(rect()), kRadioEsquina, kRadioEsquina);
    // The rounded outline becomes a polygon region; an empty region, as for a window with no size,
    // clears the mask instead.
    const QRegion region(contorno.toFillPolygon().toPolygon());
    if (region.isEmpty())
        clearMask();
    else
        setMask(region);
}

}  // namespace vx
