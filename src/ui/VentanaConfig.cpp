/*
 * Builds and runs the configuration window. It has one tool bar whose actions are shown per tab, a
 * General tab built here, the series frame and the replication tree. carga connects, or reuses the
 * open connection, checks the structure, and fills General and the tree; the series tab loads only
 * on its first visit. Each save writes through a transaction on fDB, and registraYConfirma queues
 * the configuration change in the same commit. For the replication save, that queue entry goes in
 * a transaction opened after the tree has saved. guardaGeneral writes the access key to the
 * settings file after the database commit.
 */
#include "ui/VentanaConfig.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/Avisos.h"
#include "core/Texto.h"
#include "db/ArchivoAjustes.h"
#include "db/ConfigCliente.h"
#include "db/Conexiones.h"
#include "db/Registro.h"
#include "db/Trdata.h"
#include "db/fb/Sentencia.h"
#include "app/configuracion/GuardaSucursal.h"
#include "schema/VerificaBase.h"
#include "ui/Acceso.h"
#include "ui/ArbolReplicacion.h"
#include "ui/Conecta.h"
#include "ui/Dialogos.h"
#include "ui/InstaladorEnHilo.h"
#include "ui/SeriesDocumentos.h"
#include "ui/UsuarioVexlor.h"

namespace vx {
namespace {

// Title of every message box this window shows.
constexpr const char* kAviso = "Aviso del sistema";
// Table id passed to RegistraCambio so that every save is queued.
constexpr int kTablaConfiguracion = 2000;

QString q(const std::string& s) { return QString::fromStdString(s); }

// Spin boxes start at 0; the upper bound defaults to 999999.
QSpinBox* numero(QWidget* padre, int maximo = 999999) {
    auto* s = new QSpinBox(padre);
    s->setRange(0, maximo);
    return s;
}

// One row of the "maximum sends" group: its label, its key in vMaximos and the AjustesGenerales
// member behind it. The one table drives building, filling and reading the boxes, so a new maximum
// needs only a new row here.
struct Maximo {
    const char* etiqueta;
    const char* clave;
    int AjustesGenerales::*miembro;
};
const Maximo kMaximos[] = {
    {"Punto de venta:", "maximoPV", &AjustesGenerales::maximoPV},
    {"Compras:", "maximoCompras", &AjustesGenerales::maximoCompras},
    {"CxP:", "maximoCxP", &AjustesGenerales::maximoCxP},
    {"Inventarios:", "maximoInventarios", &AjustesGenerales::maximoInventarios},
    {"Ventas:", "maximoVentas", &AjustesGenerales::maximoVentas},
    {"CxC:", "maximoCxC", &AjustesGenerales::maximoCxC},
    {"Existencias:", "maximoExistencias", &AjustesGenerales::maximoExistencias},
    {"Catálogos:", "maximoCatalogos", &AjustesGenerales::maximoCatalogos},
};

// A row "etiqueta [box] despues".
QWidget* conTexto(QWidget* padre, QWidget* caja, const QString& despues) {
    // Zero margins keep the row level with the plain fields of the form it sits in.
    auto* fila = new QWidget(padre);
    auto* l = new QHBoxLayout(fila);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(caja);
    l->addWidget(new QLabel(despues, fila));
    l->addStretch();
    return fila;
}

}  // namespace

// Every action lives on one tool bar; muestraBotones shows only those of the current tab.
TfConfigCliente::TfConfigCliente(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Configuración");
    barra = new QToolBar(this);
    bGuardar = barra->addAction("Guardar la configuración");
    bConexion = barra->addAction("Conexión Microsip");
    bActualizaBD = barra->addAction("Actualizar BD");
    bActualizaBD->setToolTip("Actualizar la base de datos.");
    // Shown only after an upgrade that could not create the replication user.
    bUsrVexlor = barra->addAction("Usuario Vexlor");
    // Starts disabled; guardaSeries disables it again after a successful save.
    bGuardaSeries = barra->addAction("Guardar las series");
    bGuardaSeries->setEnabled(false);
    bGuardaReplicacion = barra->addAction("Guardar la replicación");
    bGuardaReplicacion->setToolTip("Guardar la configuración de la replicación.");

    paginas = new QTabWidget(this);
    paginas->addTab(pestanaGeneral(), "General");
    fseries = new TfSeriesDocumentos(this);
    // The series frame gets the save action so it can reach it.
    fseries->bSave = bGuardaSeries;
    paginas->addTab(fseries, "Series para documentos");
    tree = new TfArbolReplicacion(this);
    paginas->addTab(tree, "Replicación");

    auto* l = new QVBoxLayout(this);
    l->addWidget(barra);
    l->addWidget(paginas);
    resize(720, 600);

    // Changing tabs sets which actions are visible and loads the series on the first visit to
    // their tab.
    connect(paginas, &QTabWidget::currentChanged, this, [this](int i) { muestraBotones(i); });
    connect(bGuardar, &QAction::triggered, this, [this] { guardaGeneral(); });
    connect(bGuardaReplicacion, &QAction::triggered, this, [this] { guardaReplicacion(); });
    connect(bGuardaSeries, &QAction::triggered, this, [this] { guardaSeries(); });
    connect(bActualizaBD, &QAction::triggered, this, [this] { actualizaBD(); });
    // Does nothing without a connection.
    connect(bUsrVexlor, &QAction::triggered, this, [this] {
        if (fDB.connected()) abreUsuarioVexlor(fDB, this);
    });
    // Only an accepted connection dialog reloads the window from the settings file.
    connect(bConexion, &QAction::triggered, this, [this] {
        TfConecta conecta(LeeConexiones(), this);
        if (conecta.exec() == QDialog::Accepted) carga();
    });
    // The constructor starts on General, so its actions are the visible ones.
    muestraBotones(General);
}

// Closes the window's own connection.
TfConfigCliente::~TfConfigCliente() { fDB.disconnect(); }

QWidget* TfConfigCliente::pestanaGeneral() {
    auto* p = new QWidget(this);
    auto* replicacion = new QGroupBox("Replicación", p);
    vServidor = new QLineEdit(replicacion);
    vPuerto = numero(replicacion, 99999);
    vPuerto->setToolTip("Es el puerto donde el servidor esperará las conexiones del Vexlor Cliente.");
    vSegundos = numero(replicacion, 99999);
    vSegundos->setToolTip("Replicar la información de catálogos y documentos cada N segundos");
    // The seconds are clamped by acotaSegundos when editing ends, so a typed value out of bounds
    // is corrected before any save.
    connect(vSegundos, &QSpinBox::editingFinished, this,
            [this] { vSegundos->setValue(acotaSegundos(vSegundos->value())); });
    // The access key is masked at all times, also while it is typed.
    vPassword = new QLineEdit(replicacion);
    vPassword->setEchoMode(QLineEdit::Password);
    vPassword->setMaxLength(64);
    vPassword->setToolTip("Acceso para conectarse al servidor");
    vReconexion = numero(replicacion, 99999);
    vReconexion->setToolTip("Si se pierde la conexión, volver a conectar después de N segundos.");
    auto* fr = new QFormLayout(replicacion);
    fr->addRow("Servidor:", vServidor);
    fr->addRow("Puerto TCP:", vPuerto);
    fr->addRow("Replicar cada:", conTexto(replicacion, vSegundos, "segundos."));
    fr->addRow("Contraseña:", vPassword);
    fr->addRow("Reconectar:", conTexto(replicacion, vReconexion, "segundos) después de perder la conexión."));

    auto* maximos = new QGroupBox("Envíos máximos por sesión", p);
    auto* fm = new QFormLayout(maximos);
    for (const Maximo& m : kMaximos) {
        auto* caja = numero(maximos);
        // Boxes are keyed by kMaximos' keys. leeGeneral uses at(), so every key in the table must
        // have its box.
        vMaximos[m.clave] = caja;
        fm->addRow(m.etiqueta, caja);
    }
    // This key must match the catalogue row of kMaximos.
    vMaximos["maximoCatalogos"]->setToolTip("Registros por catálogo");

    auto* microsip = new QGroupBox("Microsip", p);
    lConexion = new QLabel(microsip);
    lEmpresa = new QLabel(microsip);
    lEstatus = new QLabel(microsip);
    lEstatus->setStyleSheet("color: red");
    lEstatus->setWordWrap(true);
    // Clicking either label's link opens the connection dialog, whatever the href.
    for (QLabel* enlace : {lConexion, lEmpresa}) {
        enlace->setTextFormat(Qt::RichText);
        connect(enlace, &QLabel::linkActivated, this, [this] { bConexion->trigger(); });
    }
    auto* fmi = new QFormLayout(microsip);
    fmi->addRow("Conexión:", lConexion);
    fmi->addRow("Empresa:", lEmpresa);
    fmi->addRow(lEstatus);

    auto* otros = new QGroupBox("Otros", p);
    vDiasCola = numero(otros);
    vDiasCola->setToolTip("Se irá eliminando la cola de replicación para mantener un tamaño compacto de la base de datos.");
    vDiasLogs = numero(otros);
    vDiasLogs->setToolTip("Se irán eliminando los archivos .log para liberar espacio en el disco.");
    cCerrar = new QCheckBox("Solicitar permisos de SYSDBA para cerrar Vexlor", otros);
    auto* fo = new QFormLayout(otros);
    fo->addRow("Mantener:", conTexto(otros, vDiasCola, "días la cola de replicación."));
    fo->addRow("Mantener:", conTexto(otros, vDiasLogs, "días los logs de replicación (archivos de texto)"));
    fo->addRow(cCerrar);

    auto* existencias = new QGroupBox("Buscar existencias nuevas", p);
    cExistencias = new QCheckBox("Activo cada:", existencias);
    vExistencias = numero(existencias);
    auto* fe = new QHBoxLayout(existencias);
    fe->addWidget(cExistencias);
    fe->addWidget(conTexto(existencias, vExistencias, "segundos"));

    auto* columnas = new QHBoxLayout(p);
    auto* izquierda = new QVBoxLayout;
    izquierda->addWidget(replicacion);
    izquierda->addWidget(microsip);
    izquierda->addWidget(otros);
    auto* derecha = new QVBoxLayout;
    derecha->addWidget(maximos);
    derecha->addWidget(existencias);
    derecha->addStretch();
    // The left column gets three parts of the width and the right column two.
    columnas->addLayout(izquierda, 3);
    columnas->addLayout(derecha, 2);
    return p;
}

void TfConfigCliente::muestraBotones(int pestana) {
    bGuardar->setVisible(pestana == General);
    bConexion->setVisible(pestana == General);
    bActualizaBD->setVisible(pestana == General);
    // Shown only on General, and only after an upgrade that could not create the user.
    bUsrVexlor->setVisible(pestana == General && fFaltaUsuario);
    bGuardaSeries->setVisible(pestana == Series);
    bGuardaReplicacion->setVisible(pestana == Replicacion);
    // The series load once, on the first visit while connected. A visit without a connection
    // leaves fSeriesCargadas false, so a later visit tries again.
    if (pestana == Series && !fSeriesCargadas && fDB.connected()) {
        CursorEspera espera;
        fseries->llenaSeries(fDB);
        fSeriesCargadas = true;
    }
}

void TfConfigCliente::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // The window always opens on General, whatever tab was current when it was last closed.
    paginas->setCurrentIndex(General);
}

// The company of the settings file, as the ERP's administrator.
bool TfConfigCliente::conecta() {
    ArchivoAjustes ini;
    ini.lee();
    std::string error;
    const auto rutas = rutasConfiguradas(ini, error);
    // The labels are set before the paths are checked, so the links to configure a connection or a
    // company appear even when no paths are found. The names are HTML-escaped because the labels
    // take rich text.
    lConexion->setText(ini.conexion().empty() ? "<a href='c'>&lt; Configure una conexión &gt;</a>"
                                              : "<a href='c'>" + q(ini.conexion()).toHtmlEscaped() + "</a>");
    lEmpresa->setText(ini.empresa().empty() ? "<a href='e'>&lt; Configure una empresa &gt;</a>"
                                            : "<a href='e'>" + q(ini.empresa()).toHtmlEscaped() + "</a>");
    if (!rutas) return false;
    // An open connection to the same company file is reused without logging in again.
    if (fDB.connected() && fDB.fileName == rutas->empresa) return true;
    try {
        // A login error goes to the status label instead of escaping the caller.
        return conectaComoAdministrador(fDB, rutas->config, rutas->empresa, "Configuracion", "Acceso", this);
    } catch (const std::exception& e) {
        lEstatus->setText(q(e.what()));
        return false;
    }
}

bool TfConfigCliente::carga() {
    lEstatus->clear();
    if (!conecta()) return false;
    std::string mensaje;
    // A structure that fails the check shows its message and stops the load; General keeps its
    // previous values.
    if (esquema::VerificaBase(fDB, mensaje) != 0) {
        lEstatus->setText(q(mensaje));
        return false;
    }
    // One write transaction reads all the settings; it is committed right away.
    fb::Transaction t(fDB, {"write", "read_committed", "rec_version", "nowait"});
    RegistroEn registro(t);
    // Each setting is read from the registry under ajusteCliente of its name.
    llenaGeneral(leeAjustesGenerales([&](const std::string& dato) { return registro.lee(ajusteCliente(dato)); }));
    t.commit();
    // The password box shows the saved access key, not a value read from the database.
    vPassword->setText(q(claveAccesoGuardada().valor()));
    tree->cargaNodos(fDB, ConfigCliente().sufijoReplica);
    return true;
}

void TfConfigCliente::llenaGeneral(const AjustesGenerales& a) {
    vServidor->setText(q(a.servidor));
    vPuerto->setValue(a.puerto);
    vSegundos->setValue(a.segundos);
    vReconexion->setValue(a.tiempoReconexion);
    // The pointer-to-member picks each maximum's field, e.g. &AjustesGenerales::maximoCxP fills
    // the "CxP:" box.
    for (const Maximo& m : kMaximos) vMaximos[m.clave]->setValue(a.*m.miembro);
    vDiasCola->setValue(a.diasCola);
    vDiasLogs->setValue(a.diasLogs);
    cCerrar->setChecked(a.cerrarVexlor);
    cExistencias->setChecked(a.calcularExistencias);
    vExistencias->setValue(a.existencias);
}

AjustesGenerales TfConfigCliente::leeGeneral() const {
    AjustesGenerales a;
    a.servidor = vServidor->text().toStdString();
    a.puerto = vPuerto->value();
    a.segundos = vSegundos->value();
    a.tiempoReconexion = vReconexion->value();
    for (const Maximo& m : kMaximos) a.*m.miembro = vMaximos.at(m.clave)->value();
    a.diasCola = vDiasCola->value();
    a.diasLogs = vDiasLogs->value();
    a.cerrarVexlor = cCerrar->isChecked();
    a.calcularExistencias = cExistencias->isChecked();
    a.existencias = vExistencias->value();
    return a;
}

void TfConfigCliente::registraYConfirma(fb::Transaction& t) {
    // The queue entry and the caller's changes are committed together, so neither is saved without
    // the other.
    RegistraCambio(t, kTablaConfiguracion, 0, "U", 0);
    t.commit();
}

bool TfConfigCliente::guardaGeneral() {
    // The password is checked first, even without a connection, and keeps the focus when it fails.
    const std::string falla = revisaContrasena(vPassword->text().toStdString());
    if (!falla.empty()) {
        vPassword->setFocus();
        muestraAviso(kAviso, falla, IconoAviso::Advertencia);
        return false;
    }
    if (!fDB.connected()) {
        muestraAviso(kAviso, "Primero debe configurar una conexión.", IconoAviso::Advertencia);
        return false;
    }
    try {
        // The values are clamped and shown back before writing, so the window shows exactly what
        // is saved.
        const AjustesGenerales a = acotaAjustes(leeGeneral());
        llenaGeneral(a);
        fb::Transaction t(fDB, {"write", "read_committed", "rec_version", "nowait"});
        RegistroEn registro(t);
        escribeAjustesGenerales(a, [&](const std::string& dato, const std::string& valor) {
            registro.escribe(ajusteCliente(dato), valor);
        });
        // The database settings are committed before the settings file is touched; a failure
        // writing the file leaves them saved.
        registraYConfirma(t);
        ArchivoAjustes ini;
        ini.lee();
        ini.fijaClaveAcceso(Secreto(vPassword->text().toStdString()));
        ini.escribe();
    } catch (const std::exception& e) {
        muestraAviso(kAviso, e.what(), IconoAviso::Error);
        return false;
    }
    muestraAviso(kAviso, "Se guardó la configuración general.", IconoAviso::Informacion);
    // Reloads everything, so the window shows the stored values.
    carga();
    return true;
}

// "Actualizar BD": the structure installer on the company, its lines in the
// status label, then everything loaded again.
void TfConfigCliente::actualizaBD() {
    // Tries to connect from the settings file first; a failed try shows the warning.
    if (!fDB.connected() && !conecta()) {
        muestraAviso(kAviso, "Primero debe configurar una conexión.", IconoAviso::Advertencia);
        return;
    }
    lEstatus->clear();
    fFaltaUsuario =
        actualizaEstructuraEnHilo(fDB, this, [this](const QString& linea) { lEstatus->setText(linea); }).faltaUsuario;
    // Refreshes the current tab's actions so the user action appears or hides at once.
    muestraBotones(paginas->currentIndex());
    carga();
}

bool TfConfigCliente::guardaReplicacion() {
    if (!fDB.connected()) {
        // Goes back to General, where the connection is set up.
        paginas->setCurrentIndex(General);
        muestraAviso(kAviso, "Primero debe guardar la configuración de la conexión a Microsip.",
                     IconoAviso::Advertencia);
        return false;
    }
    try {
        CursorEspera espera;
        // The tree writes its own changes first; the queue entry is committed in a separate
        // transaction afterwards.
        tree->guardaReplicacion(fDB, ConfigCliente().sufijoReplica);
        fb::Transaction t(fDB, {"write", "read_committed", "rec_version", "nowait"});
        registraYConfirma(t);
    } catch (const std::exception& e) {
        muestraAviso(kAviso, e.what(), IconoAviso::Error);
        return false;
    }
    muestraAviso(kAviso, "Con la versión 3 de Firebird NO es necesario reiniciar ningún sistema para que este "
                         "cambio tome efecto.", IconoAviso::Informacion);
    return true;
}

bool TfConfigCliente::guardaSeries() {
    if (!fDB.connected()) return false;
    try {
        fb::Transaction t(fDB, {"write", "read_committed", "rec_version", "nowait"});
        // A failed check shows its own message and returns before any commit.
        if (!fseries->SaveSeries(t)) return false;
        registraYConfirma(t);
    } catch (const std::exception& e) {
        muestraAviso(kAviso, e.what(), IconoAviso::Informacion);
        return false;
    }
    // Disabled until the series are changed again.
    bGuardaSeries->setEnabled(false);
    // Shows the general series the frame holds after the save.
    muestraAviso(kAviso, "Ahora la serie general de los documentos es: " + fseries->sSerieGral,
                 IconoAviso::Informacion);
    return true;
}

}  // namespace vx
