/*
 * Builds the tray icon and its two-entry context menu and forwards the user's actions to the
 * callbacks passed to the constructor. Nothing appears until muestra is called.
 */
#include "ui/Bandeja.h"

#include "ui/Iconos.h"

namespace vx {

TBandeja::TBandeja(std::function<QString()> titulo, std::function<void()> mostrar, std::function<void()> salir,
                   QObject* parent)
    : QObject(parent) {
    fIcono.setIcon(vx::icono(Icono::Bandeja));
    fIcono.setToolTip("Cliente");
    fMostrar = fMenu.addAction(vx::icono(Icono::Mostrar), "&Mostrar Vexlor Cliente");
    fMenu.addSeparator();
    fSalir = fMenu.addAction("&Salir");
    // The callbacks are captured by value, so the connections keep their own copies.
    connect(fMostrar, &QAction::triggered, this, [mostrar] { mostrar(); });
    connect(fSalir, &QAction::triggered, this, [salir] { salir(); });
    // The first entry's caption is recomputed from titulo each time the menu is about to open.
    connect(&fMenu, &QMenu::aboutToShow, this, [this, titulo] { fMostrar->setText(titulo()); });
    // Only a double click on the icon shows the window; other activations are ignored here.
    connect(&fIcono, &QSystemTrayIcon::activated, this, [mostrar](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::DoubleClick) mostrar();
    });
    fIcono.setContextMenu(&fMenu);
}

void TBandeja::muestra() {
    fIcono.show();
    // The balloon asks the platform to show it for 2000 ms.
    fIcono.showMessage("Vexlor", "Vexlor Sucursal 2025", QSystemTrayIcon::Information, 2000);
}

}  // namespace vx
