#pragma once
// The program's tray icon with its menu ("&Mostrar Vexlor Cliente",
// "&Salir") and its balloon. Where the desktop has no tray host it stays
// away and says so (`disponible`), so that the window never hides itself.
#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

#include <functional>

namespace vx {

class TBandeja final : public QObject {
    Q_OBJECT
public:
    // `titulo` gives the first item its text each time the menu opens.
    TBandeja(std::function<QString()> titulo, std::function<void()> mostrar, std::function<void()> salir,
             QObject* parent = nullptr);

    static bool disponible() { return QSystemTrayIcon::isSystemTrayAvailable(); }

    void setHint(const QString& hint) { fIcono.setToolTip(hint); }
    QString hint() const { return fIcono.toolTip(); }
    // Shows the icon and its balloon.
    void muestra();
    void oculta() { fIcono.hide(); }
    bool visible() const { return fIcono.isVisible(); }

    QMenu& pmTray() { return fMenu; }
    QAction* mMostrar() const { return fMostrar; }
    QAction* Salir1() const { return fSalir; }
    QSystemTrayIcon& icono() { return fIcono; }

private:
    QMenu fMenu;
    QSystemTrayIcon fIcono;
    QAction* fMostrar;
    QAction* fSalir;
};

}  // namespace vx
