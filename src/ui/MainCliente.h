#pragma once
// TfMainCliente: the program's main window. It only shows what the
// controller reports (banner text, which buttons are enabled, the caption,
// the first successful load) and hands the clicks to it; the log pane, the
// tray icon, the tools menu, minimising to the tray and the closing
// questions are its own.
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "app/ControladorCliente.h"
#include "core/Secreto.h"

namespace vx {

class TBandeja;
class TClienteLog;
class TPanelAvisos;
class TRoundedSkButton;

// What the window asks of whoever runs the program. Every action is handed
// over without waiting.
struct AccionesVentana {
    std::function<void()> inicia, conecta, replica, desconecta, recarga;
    std::function<void()> pausaReconexion, reanudaReconexion;
    std::function<bool()> empresaConectada;
    // "Actualizar el sistema"; without it the item is disabled.
    std::function<void()> actualiza;
    // The window closes: stop everything (the worker included) before it goes.
    std::function<void()> cierra;
};

// The windows the tools menu opens, modal; each returns whether the
// configuration changed (the system then loads again).
struct VentanasConfiguracion {
    std::function<bool(QWidget*)> asistente, configuracion;
    // The ERP login; true when accepted.
    std::function<bool(QWidget*, const QString& titulo)> acceso;
    // "¿Deseas salir de Vexlor?"; true for Yes.
    std::function<bool(QWidget*)> preguntaSalir;
};

class TfMainCliente final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOcultaMs = 1500;  // tHide

    explicit TfMainCliente(QWidget* parent = nullptr);
    ~TfMainCliente() override;

    void fijaAcciones(AccionesVentana acciones) { fAcciones = std::move(acciones); }
    void fijaVentanas(VentanasConfiguracion ventanas);

    // ---- what the controller reports (user-interface thread)
    void CteMsg(const std::string& msg);
    void muestraEstado(const EstadoControlador& estado);
    void fijaTitulos(const std::string& titulo, const std::string& indicacion);
    void primeraCarga(bool ocultar);
    // Closes without questions (an update to install, the end of the session).
    void terminaSinPreguntar();

    // The configuration-loaded flag, as the controller last reported it.
    bool cargado() const { return fEstado.cargado; }
    TClienteLog& log() { return *fMainLog; }
    TPanelAvisos& pAvisos() { return *fAvisos; }
    TBandeja& bandeja() { return *fBandeja; }
    QMenu& pmTools() { return *fTools; }
    QTimer& tHide() { return fHide; }
    TRoundedSkButton* bConecta;
    TRoundedSkButton* bDoVexlor;
    TRoundedSkButton* bStop;
    TRoundedSkButton* bTools;
    TRoundedSkButton* bAcerca;
    QAction* bWizard;
    QAction* bConfig;
    QAction* bUpgrade;

    // "&Mostrar Vexlor Cliente": back from the tray, in front.
    void mMostrarClick();
    // Where the tools menu opens: at the left of "Herramientas", on the banner's top edge.
    QPoint posicionHerramientas() const;

protected:
    void showEvent(QShowEvent* evento) override;
    void changeEvent(QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void creaBotones(QWidget* pBtn);
    void creaHerramientas();
    void FormActivate();
    void colocaSiempreVisible();
    void tHideTimer();
    bool puedeOcultarse() const;
    bool FormCloseQuery();
    void abreConfiguracion(const std::function<bool(QWidget*)>& ventana, bool pideAcceso);

    AccionesVentana fAcciones;
    VentanasConfiguracion fVentanas;
    TPanelAvisos* fAvisos;
    TClienteLog* fMainLog;
    std::unique_ptr<TBandeja> fBandeja;
    QMenu* fTools;
    QTimer fHide;
    EstadoControlador fEstado;
    bool esFin = false;
    bool Primeravez = true;
    bool fCerrada = false;
};

}  // namespace vx
