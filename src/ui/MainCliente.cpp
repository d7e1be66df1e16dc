/*
 * Builds the main window: a grey button strip, the status banner and the log pane stacked top to
 * bottom, plus a tools menu and a tray icon. Clicks and menu items only forward to the
 * AccionesVentana callbacks set through fijaAcciones. The state last passed to muestraEstado
 * decides which buttons are enabled and whether connect and replicate act. The modal windows
 * (wizard, configuration, login, exit question) are reached through VentanasConfiguracion, whose
 * empty slots are filled with local defaults so every slot can be called unchecked. The first show
 * schedules placement and the start-up load; minimising or the hide timer sends the window to the
 * tray when one is usable; closing asks its questions, then calls cierra once.
 */
#include "ui/MainCliente.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>

#include "core/log/ArchivoLog.h"
#include "core/log/EstatusLog.h"
#include "db/ConfigCliente.h"
#include "db/Conexiones.h"
#include "db/Proceso.h"
#include "ui/Acceso.h"
#include "ui/Acerca.h"
#include "ui/Bandeja.h"
#include "ui/ConfigWiz.h"
#include "ui/VentanaConfig.h"
#include "ui/Fuentes.h"
#include "ui/Iconos.h"
#include "ui/Logs.h"
#include "ui/PanelAvisos.h"
#include "ui/SkRoundedButton2.h"

namespace vx {
namespace {

// Initial size is 624 by 729 pixels; the width may shrink to 575 but no further, and the height
// has no minimum here.
constexpr int kAncho = 624, kAlto = 729, kAnchoMinimo = 575;
constexpr int kAltoBotonera = 33;
// How long, in milliseconds, the tooltip shown by primeraCarga stays up.
constexpr int kAvisoGlobo = 4500;  // BalloonHint1

// One button of the strip: caption, left edge and width inside the strip, resting colour, icon and
// the icon's offset inside the button.
struct Boton {
    const char* caption;
    int izquierda, ancho;
    QColor color;
    Icono icono;
    QPointF posicionIcono;
};

const QColor kAzulAlicia(0xF0, 0xF8, 0xFF);
// Order matters: creaBotones binds these by index to bConecta, bDoVexlor, bStop, bTools and
// bAcerca. Each button is 26 pixels high at y 2, inside the 33-pixel strip.
const Boton kBotones[] = {
    {"Conectar", 2, 89, kAzulAlicia, Icono::Conectar, {3, 3}},
    {"Replicar", 92, 90, QColor(0xE0, 0xEE, 0xF8), Icono::Replicar, {3, 1}},
    {"Desconectar", 195, 105, kAzulAlicia, Icono::Desconectar, {2, 3}},
    {"Herramientas", 302, 115, kAzulAlicia, Icono::Herramientas, {3, 3}},
    {"Acerca de", 419, 95, kAzulAlicia, Icono::Acerca, {2, 2}},
};

// Default wizard: modal over the stored connections, with a callback that queries a server's
// branches; true only when the user accepts it.
bool abreAsistente(QWidget* padre) {
    TfConfigWiz asistente(LeeConexiones(),
                          [](const DatosServidor& servidor, const Secreto& clave, int sucursal, std::string& error) {
                              return consultaSucursales(servidor, clave, sucursal, error);
                          },
                          padre);
    return asistente.exec() == QDialog::Accepted;
}

// The window is placed 40 pixels below and 50 left of the main window,
// never past the screen's left edge.
bool abreVentanaConfiguracion(QWidget* padre) {
    TfConfigCliente configuracion(padre);
    if (padre) configuracion.move(std::max(0, padre->x() - 50), padre->y() + 40);
    configuracion.carga();
    // Returns true whatever the user does, so abreConfiguracion reloads after this window whenever
    // recarga is set.
    configuracion.exec();
    return true;
}

bool accesoErp(QWidget* padre, const QString& titulo) {
    // The password read stays local and goes out of scope on return; only the accept or refuse
    // result is used.
    Secreto password;
    return PideAcceso(rutaEmpresa(), nullptr, password, titulo, padre);
}

bool preguntaSalir(QWidget* padre) {
    QMessageBox pregunta(QMessageBox::Question, "Salir", "¿Deseas salir de Vexlor?",
                         QMessageBox::Yes | QMessageBox::No, padre);
    // No is the default button, so pressing Enter keeps the program running.
    pregunta.setDefaultButton(QMessageBox::No);
    pregunta.setWindowModality(Qt::ApplicationModal);
    return pregunta.exec() == QMessageBox::Yes;
}

}  // namespace

// No maximise hint among the flags, so the title bar offers only minimise and close.
TfMainCliente::TfMainCliente(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle("Vexlor Cliente");
    setWindowIcon(icono(Icono::Bandeja));
    resize(kAncho, kAlto);
    setMinimumWidth(kAnchoMinimo);

    auto* pBtn = new QWidget(this);
    pBtn->setFixedHeight(kAltoBotonera);
    // Autofill on, so the grey set in the strip's own palette is actually painted behind the
    // buttons.
    pBtn->setAutoFillBackground(true);
    QPalette gris = pBtn->palette();
    gris.setColor(QPalette::Window, QColor(0xDD, 0xDD, 0xDD));
    pBtn->setPalette(gris);
    creaBotones(pBtn);
    fAvisos = new TPanelAvisos(this);
    fAvisos->setFuente(hrFont());
    fMainLog = new TClienteLog(this);
    fMainLog->setLineWrapMode(QTextEdit::WidgetWidth);
    fMainLog->NombreLog("");
    // The status messages of the worker and the engine land in the banner
    // (the pane hands them over on this thread).
    fijaProcMsg([this](const std::string& mensaje, Color) { CteMsg(mensaje); });
    auto* pGeneral = new QVBoxLayout(this);
    pGeneral->setContentsMargins(0, 0, 0, 0);
    pGeneral->setSpacing(0);
    pGeneral->addWidget(pBtn);
    pGeneral->addWidget(fAvisos);
    // Stretch 1 gives the log all spare height; the strip and banner keep fixed heights, the
    // banner setting its own from its lines.
    pGeneral->addWidget(fMainLog, 1);

    creaHerramientas();
    // Tray callbacks: the tooltip follows the window caption, the show item restores the window,
    // and the exit item goes through close, so the normal close questions still apply.
    fBandeja = std::make_unique<TBandeja>([this] { return windowTitle(); }, [this] { mMostrarClick(); },
                                          [this] { close(); });
    // One-shot delay before hiding to the tray at start-up; primeraCarga starts it.
    fHide.setSingleShot(true);
    fHide.setInterval(kOcultaMs);
    connect(&fHide, &QTimer::timeout, this, [this] { tHideTimer(); });
    // Fills every window slot with its default, so later calls need no null check.
    fijaVentanas({});
}

TfMainCliente::~TfMainCliente() {
    // Clears the message hook, which captures this, so no message reaches the destroyed window.
    fijaProcMsg(nullptr);
}

void TfMainCliente::fijaVentanas(VentanasConfiguracion ventanas) {
    fVentanas = std::move(ventanas);
    // Only empty slots fall back to the defaults; any slot a caller supplies is kept.
    if (!fVentanas.asistente) fVentanas.asistente = abreAsistente;
    if (!fVentanas.configuracion) fVentanas.configuracion = abreVentanaConfiguracion;
    if (!fVentanas.acceso) fVentanas.acceso = accesoErp;
    if (!fVentanas.preguntaSalir) fVentanas.preguntaSalir = preguntaSalir;
}

void TfMainCliente::creaBotones(QWidget* pBtn) {
    // Same order as kBotones; each member pointer is written through its address in the loop.
    TRoundedSkButton** campos[] = {&bConecta, &bDoVexlor, &bStop, &bTools, &bAcerca};
    for (std::size_t i = 0; i < std::size(kBotones); ++i) {
        const Boton& b = kBotones[i];
        auto* boton = new TRoundedSkButton(pBtn);
        boton->setGeometry(b.izquierda, 2, b.ancho, 26);
        boton->setCaption(b.caption);
        boton->setColor(b.color);
        boton->setColorDown(QColor(0x00, 0xBF, 0xFF));
        boton->setFont(hrFont());
        boton->setSvg(svgIcono(b.icono));
        boton->setPosicionSvg(b.posicionIcono.x(), b.posicionIcono.y());
        *campos[i] = boton;
    }
    bConecta->setOnClick([this] {
        // Connect acts only once a configuration is loaded and while the button is enabled.
        if (fEstado.cargado && bConecta->isEnabled() && fAcciones.conecta) fAcciones.conecta();
    });
    bDoVexlor->setOnClick([this] {
        if (fEstado.conectado && fAcciones.replica) fAcciones.replica();
    });
    bStop->setOnClick([this] {
        // Both disabled at once, so another click cannot repeat the request before the controller
        // reports the new state.
        bStop->setEnabled(false);
        bDoVexlor->setEnabled(false);
        if (fAcciones.desconecta) fAcciones.desconecta();
    });
    bTools->setOnClick([this] { fTools->popup(posicionHerramientas()); });
    bAcerca->setOnClick([this] {
        TfAcerca acerca(this);
        acerca.exec();
    });
}

void TfMainCliente::creaHerramientas() {
    fTools = new QMenu(this);
    bWizard = fTools->addAction(icono(Icono::Asistente), "Asistente de configuración");
    fTools->addSeparator();
    bConfig = fTools->addAction(icono(Icono::Configuracion), "Configuración");
    fTools->addSeparator();
    bUpgrade = fTools->addAction(icono(Icono::Actualizar), "Actualizar el sistema");
    connect(bWizard, &QAction::triggered, this, [this] { abreConfiguracion(fVentanas.asistente, false); });
    connect(bConfig, &QAction::triggered, this, [this] { abreConfiguracion(fVentanas.configuracion, true); });
    connect(bUpgrade, &QAction::triggered, this, [this] {
        if (fAcciones.actualiza) fAcciones.actualiza();
    });
    // Rechecked each time the menu opens, so an actualiza set after construction enables the item.
    connect(fTools, &QMenu::aboutToShow, this, [this] { bUpgrade->setEnabled(bool(fAcciones.actualiza)); });
}

QPoint TfMainCliente::posicionHerramientas() const {
    // The strip starts at the window's left edge, so bTools->x() is also a window x; the banner's
    // y is the strip's bottom, so the menu opens just under the button.
    return mapToGlobal(QPoint(bTools->x(), fAvisos->y()));
}

// The retries of an unreachable database wait while a configuration window
// is open; the configuration window asks for the ERP login once the company
// is known.
void TfMainCliente::abreConfiguracion(const std::function<bool(QWidget*)>& ventana, bool pideAcceso) {
    if (fAcciones.pausaReconexion) fAcciones.pausaReconexion();
    const bool conectada = fAcciones.empresaConectada && fAcciones.empresaConectada();
    // Login is asked only when pideAcceso is set and a company is connected or a configuration is
    // loaded. Example: the wizard passes false, so permitido is true without asking.
    const bool permitido = !pideAcceso || !(conectada || fEstado.cargado) || fVentanas.acceso(this, {});
    // Reload only when the window reports a change; reconnection resumes after it in every case,
    // refused login included.
    if (permitido && ventana(this) && fAcciones.recarga) fAcciones.recarga();
    if (fAcciones.reanudaReconexion) fAcciones.reanudaReconexion();
}

// ---- what the controller reports -------------------------------------------------------

void TfMainCliente::CteMsg(const std::string& msg) {
    // The banner always gets the normal colour here.
    fAvisos->CteMsg(msg, kColorNormal);
}

void TfMainCliente::muestraEstado(const EstadoControlador& estado) {
    // Kept whole, so cargado() and the click guards read the latest report.
    fEstado = estado;
    bConecta->setEnabled(estado.bConecta);
    bDoVexlor->setEnabled(estado.bDoVexlor);
    bStop->setEnabled(estado.bStop);
    bTools->setEnabled(estado.bTools);
    // Disconnected: any cursor set on the window is dropped.
    if (!estado.conectado) unsetCursor();
}

void TfMainCliente::fijaTitulos(const std::string& titulo, const std::string& indicacion) {
    setWindowTitle(QString::fromStdString(titulo));
    fBandeja->setHint(QString::fromStdString(indicacion));
}

void TfMainCliente::primeraCarga(bool ocultar) {
    // The tray icon is shown before the hide timer starts, so puedeOcultarse can find it visible;
    // the hide waits kOcultaMs and the tooltip lasts kAvisoGlobo.
    fBandeja->muestra();
    if (ocultar) fHide.start();
    QToolTip::showText(fAvisos->mapToGlobal(QPoint(40, 10)), "Vexlor se queda \r  siempre conectado. ", fAvisos,
                       {}, kAvisoGlobo);
}

void TfMainCliente::terminaSinPreguntar() {
    // esFin makes FormCloseQuery answer yes without the exit question or the login.
    esFin = true;
    close();
}

// ---- showing and hiding ----------------------------------------------------------------

void TfMainCliente::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    // Only the first show runs the start-up; later shows, such as returns from the tray, do not.
    if (!Primeravez) return;
    Primeravez = false;
    // Once the window is on screen: its place, then the start-up load.
    QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TfMainCliente::FormActivate() {
    // With the always-visible setting the window is placed before the start-up load runs.
    if (TControladorCliente::siempreVisible()) colocaSiempreVisible();
    if (fAcciones.inicia) fAcciones.inicia();
}

// At the left of a wide screen, as high as the screen allows.
void TfMainCliente::colocaSiempreVisible() {
    const QRect pantalla = screen()->geometry();
    constexpr int kAnchoFijo = 780;
    // Example: a 1920-pixel-wide screen gives x = 1920 − 780 − 890 = 250; screens narrower than
    // 1670 pixels clamp x to 0. The height leaves 50 pixels above and below.
    setGeometry(std::max(0, pantalla.width() - kAnchoFijo - 890), 50, kAnchoFijo, pantalla.height() - 100);
}

// Only where a tray can bring it back, and never with "always_show".
bool TfMainCliente::puedeOcultarse() const {
    return TBandeja::disponible() && fBandeja->visible() && !TControladorCliente::siempreVisible();
}

void TfMainCliente::tHideTimer() {
    if (!puedeOcultarse()) return;
    // Minimised first, then hidden, so nothing of the window stays on screen.
    showMinimized();
    hide();
}

void TfMainCliente::changeEvent(QEvent* evento) {
    QWidget::changeEvent(evento);
    // Only once a configuration is loaded; the hide is deferred to the next event-loop pass
    // instead of running inside the state change.
    if (evento->type() == QEvent::WindowStateChange && isMinimized() && fEstado.cargado && puedeOcultarse())
        QTimer::singleShot(0, this, [this] { hide(); });
}

void TfMainCliente::mMostrarClick() {
    // Normal state, raised and focused, whether it was hidden or minimised.
    showNormal();
    raise();
    activateWindow();
}

// ---- closing -----------------------------------------------------------------------------

bool TfMainCliente::FormCloseQuery() {
    if (esFin) return true;
    unsetCursor();
    // A hidden window is brought back so the exit question appears over it.
    if (isHidden()) mMostrarClick();
    if (!fVentanas.preguntaSalir(this)) return false;
    // After Yes, the login is asked only when the client configuration's closing flag is set;
    // refusing it cancels the close.
    return !ConfigCliente().cerrarVexlor || fVentanas.acceso(this, "Cerrar Vexlor");
}

void TfMainCliente::closeEvent(QCloseEvent* evento) {
    // Once a close was allowed, later close events pass without questions, so cierra runs only
    // once.
    if (fCerrada) return evento->accept();
    if (!FormCloseQuery()) return evento->ignore();
    fCerrada = true;
    fHide.stop();
    fBandeja->oculta();
    // The worker is told to end and waited for (a bounded wait) before the window goes.
    if (fAcciones.cierra) fAcciones.cierra();
    evento->accept();
}

}  // namespace vx
