#pragma once
// TfAcerca: the about window, also the start-up splash (frameless, rounded
// corners). It shows the product, the program version and a link to the
// maker's web site, and closes itself 3.5 seconds after it was shown.
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QUrl>

namespace vx {

inline constexpr const char* kSitioFabricante = "https://www.vexlor.com";

// A label that opens an address in the default browser; underlined in the
// highlight colour while the mouse is over it.
class TEtiquetaEnlace final : public QLabel {
    Q_OBJECT
public:
    TEtiquetaEnlace(const QString& texto, QUrl direccion, QWidget* parent = nullptr);

protected:
    void enterEvent(QEnterEvent* evento) override;
    void leaveEvent(QEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;

private:
    void resalta(bool encima);
    QUrl fDireccion;
};

class TfAcerca final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kCierreMs = 3500;

    explicit TfAcerca(QWidget* parent = nullptr);

    // As the start-up splash: no border, rounded corners.
    bool Inicial() const { return fInicial; }
    void setInicial(bool inicial);

    QString textoVersion() const { return lbVersion->text(); }
    // Time from showing to closing (kCierreMs unless changed).
    int tiempoCierre() const { return tClose2.interval(); }
    void setTiempoCierre(int ms) { tClose2.setInterval(ms); }
    bool cierrePendiente() const { return tClose2.isActive(); }

protected:
    void showEvent(QShowEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void redondeaEsquinas();

    QLabel* Image1;
    QLabel* Label1;
    QLabel* lbVersion;
    TEtiquetaEnlace* lb_link;
    QTimer tClose2;
    bool fInicial = false;
};

// The name the version text gives the build's CPU architecture (as Qt names
// it): "x64", "x86", other names as they are.
QString nombreArquitectura(const QString& cpu);
// "Versión 4.12.2.0 (x64)".
QString textoVersionPrograma();

}  // namespace vx
