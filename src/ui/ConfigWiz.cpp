/*
 * Runs the branch setup wizard. Its pages cover the connection and company, the database
 * structure, the replication server, the branch and its warehouse, the replicated data, and
 * finally the save. Each page is built once by its pagina method. validateCurrentPage gates Next
 * and also does that page's work: checking the structure, querying the server through fConsulta,
 * loading the tree and saving its flags. Entering the last page runs guardaTodo. fDB stays
 * connected to the company database as administrator from the structure check onwards, and idSuc,
 * nomSuc, sEmpresa and mSuc carry choices from page to page.
 */
#include "ui/ConfigWiz.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "core/Avisos.h"
#include "core/Texto.h"
#include "db/ArchivoAjustes.h"
#include "db/ConfigCliente.h"
#include "db/Registro.h"
#include "db/fb/Sentencia.h"
#include "schema/VerificaBase.h"
#include "ui/Acceso.h"
#include "ui/ArbolReplicacion.h"
#include "ui/Conecta.h"
#include "ui/Dialogos.h"
#include "ui/Iconos.h"
#include "ui/InstaladorEnHilo.h"
#include "ui/UsuarioVexlor.h"

namespace vx {
namespace {

constexpr const char* kAviso = "Aviso del sistema";
constexpr const char* kSubtituloReplicacion =
    "Configura el envío y recepción de datos entre esta sucursal y el servidor.";
// This is the initial proposal in leeAlmacenes. When no list item carries this value, findData
// gives -1 and no warehouse is selected.
constexpr int kSinAlmacen = -1;

QString q(const std::string& s) { return QString::fromStdString(s); }
// Trims the text, so map lookups and stored values ignore surrounding spaces.
std::string s(const QString& q) { return q.trimmed().toStdString(); }

QWizardPage* pagina(const QString& titulo, const QString& subtitulo = {}) {
    auto* p = new QWizardPage;
    p->setTitle(titulo);
    p->setSubTitle(subtitulo);
    return p;
}

QString estatus(const std::string& e) {
    if (e == "A") return "Activa";
    if (e == "I") return "Inactiva";
    return q(e);
}

// Any code other than N or C is shown as it comes.
QString tipoSucursal(const std::string& t) {
    if (t == "N") return "Normal";
    if (t == "C") return "Concentradora";
    return q(t);
}

}  // namespace

TfConfigWiz::TfConfigWiz(std::map<std::string, TConn> conexiones, ConsultaServidor consulta, QWidget* parent)
    : QWizard(parent), fConexiones(std::move(conexiones)), fConsulta(std::move(consulta)) {
    setWindowTitle("Asistente de configuración");
    setWizardStyle(QWizard::ModernStyle);
    setOption(QWizard::NoBackButtonOnLastPage);
    setButtonText(QWizard::BackButton, "< &Anterior");
    setButtonText(QWizard::NextButton, "&Siguiente >");
    setButtonText(QWizard::FinishButton, "&Terminar");
    setButtonText(QWizard::CancelButton, "&Cancelar");
    // The page ids given here are the ones validateCurrentPage and page() switch on.
    setPage(Bienvenida, paginaBienvenida());
    setPage(Conexion, paginaConexion());
    setPage(ActualizarDB, paginaActualizar());
    setPage(Servidor, paginaServidor());
    setPage(Sucursal, paginaSucursal());
    setPage(Replicacion, paginaReplicacion());
    setPage(Fin, paginaFin());
    setStartId(Bienvenida);
    resize(640, 520);
    // The connection list is filled on entering its page, not when the wizard is built. The save
    // runs on entering the last page, before Finish is pressed.
    connect(this, &QWizard::currentIdChanged, this, [this](int id) {
        if (id == Conexion) entraConexiones();
        if (id == Fin) guardaTodo();
    });
}

// Closes the administrator connection that the pages from the structure check onwards have used.
TfConfigWiz::~TfConfigWiz() { fDB.disconnect(); }

QWizardPage* TfConfigWiz::paginaBienvenida() {
    auto* p = pagina("Vexlor sucursal 2025");
    auto* texto = new QLabel(
        "Este asistente configura la replicación de esta sucursal con el Servidor Vexlor:\n\n"
        "- la conexión y la empresa de Microsip,\n- las estructuras de la base de datos,\n"
        "- el servidor, la sucursal y su almacén,\n- la información que se envía y se recibe.", p);
    texto->setWordWrap(true);
    auto* imagen = new QLabel(p);
    imagen->setPixmap(icono(Icono::Bandeja).pixmap(96, 96));
    auto* l = new QVBoxLayout(p);
    l->addWidget(imagen, 0, Qt::AlignHCenter);
    l->addWidget(texto);
    l->addStretch();
    return p;
}

QWizardPage* TfConfigWiz::paginaConexion() {
    auto* p = pagina("Selecciona la conexión de Microsip");
    vConexiones = new QComboBox(p);
    bConecta = new QPushButton("&Conectar", p);
    vEmpresas = new QListWidget(p);
    vEmpresas->setSortingEnabled(true);
    // The company list stays disabled until Conectar has filled it; changing the connection
    // disables it again.
    vEmpresas->setEnabled(false);
    auto* l = new QFormLayout(p);
    l->addRow("Conexión:", vConexiones);
    l->addRow("", bConecta);
    l->addRow("Empresa:", vEmpresas);
    connect(bConecta, &QPushButton::clicked, this, [this] { bConectaClick(); });
    connect(vConexiones, &QComboBox::currentIndexChanged, this, [this] {
        vEmpresas->clear();
        vEmpresas->setEnabled(false);
    });
    return p;
}

QWizardPage* TfConfigWiz::paginaActualizar() {
    auto* p = pagina("Actualizar la base de datos.",
                     "Este proceso agregará estructuras a la base de datos para Vexlor.\n"
                     "Es recomendable que no haya usuarios conectados.");
    mLog = new QPlainTextEdit(p);
    mLog->setReadOnly(true);
    bActualizaDB = new QPushButton("Actualizar DB", p);
    // Shown only when the upgrade could not create the replication user.
    bUsrVexlor = new QPushButton("Usuario Vexlor", p);
    bUsrVexlor->hide();
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(bUsrVexlor);
    botones->addWidget(bActualizaDB);
    auto* l = new QVBoxLayout(p);
    l->addWidget(mLog);
    l->addLayout(botones);
    connect(bActualizaDB, &QPushButton::clicked, this, [this] { ActDBClick(); });
    connect(bUsrVexlor, &QPushButton::clicked, this, [this] { bUsrVexlorClick(); });
    return p;
}

QWizardPage* TfConfigWiz::paginaServidor() {
    auto* p = pagina("Conexión al Servidor Vexlor",
                     "Escribe la dirección IP o nombre del equipo donde se ejecuta Vexlor Servidor.");
    vServidor = new QLineEdit(p);
    // The server name is lower-cased as it is typed. The cursor position is restored because
    // setText moves it to the end.
    connect(vServidor, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int cursor = vServidor->cursorPosition();
        vServidor->setText(t.toLower());
        vServidor->setCursorPosition(cursor);
    });
    vPuerto = new QLineEdit(p);
    // Accepts digits only, up to 36 characters; an empty port passes the validator.
    vPuerto->setMaxLength(36);
    vPuerto->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), vPuerto));
    // The access key is masked at all times, also while it is typed.
    vPassword = new QLineEdit(p);
    vPassword->setEchoMode(QLineEdit::Password);
    vPassword->setMaxLength(64);
    vPassword->setToolTip("La contraseña de conexión del Servidor Vexlor.");
    vHuella = new QLineEdit(p);
    vHuella->setToolTip("La huella del certificado del servidor (VexlorServidor --huella).");
    auto* l = new QFormLayout(p);
    l->addRow("Servidor:", vServidor);
    l->addRow("Puerto TCP:", vPuerto);
    l->addRow("Contraseña:", vPassword);
    l->addRow("Huella del servidor:", vHuella);
    return p;
}

QWizardPage* TfConfigWiz::paginaSucursal() {
    auto* p = pagina("Selecciona la sucursal que corresponde a esta empresa");
    gSucursales = new QTableWidget(0, 3, p);
    gSucursales->setHorizontalHeaderLabels({"Nombre", "Estatus", "Tipo"});
    gSucursales->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    gSucursales->setSelectionBehavior(QAbstractItemView::SelectRows);
    gSucursales->setSelectionMode(QAbstractItemView::SingleSelection);
    gSucursales->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gSucursales->verticalHeader()->hide();
    vAlmacen = new QComboBox(p);
    vAlmacen->setPlaceholderText("< Seleccione el almacén principal >");
    auto* l = new QVBoxLayout(p);
    l->addWidget(gSucursales);
    l->addWidget(new QLabel("Almacén principal de esta sucursal:", p));
    l->addWidget(vAlmacen);
    return p;
}

QWizardPage* TfConfigWiz::paginaReplicacion() {
    auto* p = pagina("Replicación", kSubtituloReplicacion);
    tree = new TfArbolReplicacion(p);
    auto* l = new QVBoxLayout(p);
    l->addWidget(tree);
    return p;
}

QWizardPage* TfConfigWiz::paginaFin() {
    auto* p = new QWizardPage;
    lGuardando = new QLabel("Guardando la configuración...", p);
    lListo = new QLabel(p);
    lListo->setWordWrap(true);
    auto* l = new QVBoxLayout(p);
    l->addWidget(lGuardando);
    l->addWidget(lListo);
    l->addStretch();
    return p;
}

void TfConfigWiz::entraConexiones() {
    // The list is filled only once, sorted by name; later visits only reselect an entry.
    if (vConexiones->count() == 0) {
        QStringList nombres;
        for (const auto& [nombre, datos] : fConexiones) nombres << q(nombre);
        nombres.sort();
        vConexiones->addItems(nombres);
    }
    ArchivoAjustes ini;
    ini.lee();
    // The stored company is remembered here so that bConectaClick can preselect it.
    sEmpresa = ini.empresa();
    const int indice = vConexiones->findText(q(ini.conexion()));
    // Selects the stored connection if it is listed, otherwise the first one, otherwise none.
    vConexiones->setCurrentIndex(indice >= 0 ? indice : (vConexiones->count() ? 0 : -1));
}

const TConn* TfConfigWiz::conexionElegida() const {
    const auto i = fConexiones.find(s(vConexiones->currentText()));
    return i == fConexiones.end() ? nullptr : &i->second;
}

void TfConfigWiz::bConectaClick() {
    const TConn* conexion = conexionElegida();
    if (!conexion) {
        muestraAviso(kAviso, "Primero configure una conexión a la base de datos en Microsip.",
                     IconoAviso::Informacion);
        return;
    }
    vEmpresas->clear();
    // If the login is refused or the read fails, the list stays empty and disabled.
    const auto empresas = leeEmpresas(*conexion, this);
    if (!empresas) return;
    for (const auto& e : *empresas) vEmpresas->addItem(q(e));
    vEmpresas->setEnabled(true);
    if (vEmpresas->count()) vEmpresas->setCurrentRow(0);
    // Row 0 is the fallback when the stored company is not listed.
    const auto guardada = vEmpresas->findItems(q(sEmpresa), Qt::MatchExactly);
    if (!guardada.isEmpty()) vEmpresas->setCurrentItem(guardada.front());
}

void TfConfigWiz::agregaLog(const QString& linea) { mLog->appendPlainText(linea); }

// Opens fDB on the chosen company as administrator and compares the database's structure stamp
// with the program's. It returns true only when the two are equal, and in that case it first fills
// the server page from the stored settings. An empty stamp returns false without a log line.
bool TfConfigWiz::revisaBase(bool conAviso) {
    const TConn* conexion = conexionElegida();
    if (!conexion || !vEmpresas->currentItem()) return false;
    sEmpresa = s(vEmpresas->currentItem()->text());
    try {
        if (!conectaComoAdministrador(fDB, rutasEmpresa(*conexion, "").config,
                                      rutasEmpresa(*conexion, sEmpresa).empresa, "Wiz", "Acceso", this))
            return false;
    } catch (const std::exception& e) {
        muestraAviso("Error", e.what(), IconoAviso::Error);
        return false;
    }
    const std::string sello = esquema::selloEstructura(fDB, "Cliente_DB");
    if (sello.empty()) return false;
    std::string mensaje;
    // The stamps are compared as strings. A smaller one means the database must be upgraded; a
    // larger one means this program is older than the database.
    const bool lista = sello == esquema::kVersionEstructura;
    if (lista) {
        llenaDesdeAjustes();
        mensaje = "La base de datos está actualizada.";
    } else if (sello < esquema::kVersionEstructura) {
        mensaje = "Es necesario actualizar la base de datos para continuar.";
    } else {
        mensaje = "La base de datos no es compatible, es necesario actualizar Vexlor a una versión más reciente.";
    }
    agregaLog(q(mensaje));
    agregaLog("");
    // With conAviso the message also appears in a box, but only when the database is not ready.
    if (conAviso && !lista) muestraAviso(kAviso, mensaje, IconoAviso::Advertencia);
    return lista;
}

void TfConfigWiz::llenaDesdeAjustes() {
    // The settings are read through a write, nowait transaction, which is committed before the
    // remaining fields are filled.
    fb::Transaction t(fDB, {"write", "read_committed", "rec_version", "nowait"});
    RegistroEn registro(t);
    vServidor->setText(q(registro.lee(ajusteCliente("servidor"))));
    const std::string puerto = registro.lee(ajusteCliente("puerto"));
    // An empty stored port shows as 4445.
    vPuerto->setText(q(puerto.empty() ? "4445" : puerto));
    vHuella->setText(q(registro.lee(ajusteCliente("huella_servidor"))));
    const std::string sucursal = registro.lee({"", "", "", "Sucursal"});
    t.commit();
    vPassword->setText(q(claveAccesoGuardada().valor()));
    long long id = 0;
    // A stored branch is trimmed first, and anything that is not an integer gives 0, meaning no
    // branch. For example, " 12 " gives 12, and "x" gives 0.
    idSuc = esEntero(recorta(sucursal), id) ? static_cast<int>(id) : 0;
}

void TfConfigWiz::ActDBClick() {
    // Connects through revisaBase when fDB is not yet connected, and stops if that also fails.
    if (!fDB.connected()) revisaBase(false);
    if (!fDB.connected()) return;
    // The button is disabled while the upgrade runs so that it cannot start twice. Each log line
    // is appended as it arrives.
    bActualizaDB->setEnabled(false);
    const auto r = actualizaEstructuraEnHilo(fDB, this, [this](const QString& linea) { agregaLog(linea); });
    bActualizaDB->setEnabled(true);
    // The user button appears only when the upgrade reports the replication user missing, and
    // hides again otherwise.
    bUsrVexlor->setVisible(r.faltaUsuario);
    // A complete upgrade triggers a re-check, which also fills the server page.
    if (r.completa) revisaBase(false);
}

void TfConfigWiz::bUsrVexlorClick() {
    if (fDB.connected()) abreUsuarioVexlor(fDB, this);
}

DatosServidor TfConfigWiz::datosServidor() const {
    // Every text field is trimmed, and the fourth value is always false here.
    return {s(vServidor->text()), s(vPuerto->text()), s(vHuella->text()), false};
}

bool TfConfigWiz::leeServidor() {
    std::string error;
    // Without a consulta callback there is no answer, and the generic message is shown.
    const auto respuesta =
        fConsulta ? fConsulta(datosServidor(), Secreto(vPassword->text().toStdString()), idSuc, error)
                  : std::optional<RespuestaServidor>{};
    if (!respuesta) {
        muestraAviso(kAviso, error.empty() ? "El servidor no envió los datos correctamente." : error,
                     IconoAviso::Advertencia);
        return false;
    }
    // When the company data has more than one line, each line goes into the branch page's
    // subtitle; with one line or none the subtitle is left as it is.
    if (respuesta->datosEmpresa.size() > 1) {
        QString subtitulo;
        for (const auto& d : respuesta->datosEmpresa) subtitulo += "\n" + q(d);
        page(Sucursal)->setSubTitle(subtitulo);
    }
    // mSuc keeps every branch the server sent, including the hidden ones, for the save.
    mSuc = respuesta->sucursales;
    muestraSucursales();
    leeAlmacenes();
    return true;
}

// Branches of kind 'L' are not shown (they are still written on save).
void TfConfigWiz::muestraSucursales() {
    gSucursales->setRowCount(0);
    // Row 0 is selected unless a shown row's id matches idSuc.
    int elegida = 0;
    for (const auto& suc : mSuc) {
        if (suc.tipo == "L") continue;
        const int fila = gSucursales->rowCount();
        gSucursales->insertRow(fila);
        auto* nombre = new QTableWidgetItem(q(suc.nombre));
        // The branch id rides in column 0's Qt::UserRole data, where validaSucursal reads it back.
        nombre->setData(Qt::UserRole, suc.id);
        gSucursales->setItem(fila, 0, nombre);
        gSucursales->setItem(fila, 1, new QTableWidgetItem(estatus(suc.estatus)));
        gSucursales->setItem(fila, 2, new QTableWidgetItem(tipoSucursal(suc.tipo)));
        if (suc.id == idSuc) elegida = fila;
    }
    if (gSucursales->rowCount()) gSucursales->selectRow(elegida);
}

// The proposed main warehouse: the one stored for the branch, else the
// last default one, else none.
void TfConfigWiz::leeAlmacenes() {
    vAlmacen->clear();
    fb::Transaction lectura(fDB, {"read", "read_committed", "rec_version"});
    fb::Statement qAlm(lectura, "qAlmacenes");
    qAlm.setSQL({"SELECT almacen_id, nombre, es_predet", "FROM almacenes"});
    int propuesto = kSinAlmacen;
    for (qAlm.exec(); !qAlm.eof(); qAlm.next()) {
        vAlmacen->addItem(q(qAlm.field(1u).asString()), qAlm.field(0u).asInt());
        // Every default warehouse overwrites the proposal, so with several defaults the last one
        // read wins.
        if (recorta(qAlm.field(2u).asString()) == "S") propuesto = qAlm.field(0u).asInt();
    }
    qAlm.close();
    fb::Statement qGuardado(lectura, "qAlmacenSucursal");
    qGuardado.setSQL({"select almacen_id from orb_sync_sucursales", "where sucursal_id = :id"});
    qGuardado.param("id").setInt(idSuc);
    qGuardado.exec();
    // A stored warehouse above 0 for idSuc overrides the default. No row, a null value or 0 keeps
    // the default.
    if (!qGuardado.eof() && !qGuardado.field(0u).isNull() && qGuardado.field(0u).asInt() > 0)
        propuesto = qGuardado.field(0u).asInt();
    qGuardado.close();
    lectura.commit();
    // findData returns -1 when the proposal is not in the list, which leaves no selection.
    vAlmacen->setCurrentIndex(vAlmacen->findData(propuesto));
}

bool TfConfigWiz::validaSucursal() {
    const auto filas = gSucursales->selectionModel()->selectedRows();
    // An id of 0 means no row is selected.
    const int id = filas.isEmpty() ? 0 : gSucursales->item(filas.front().row(), 0)->data(Qt::UserRole).toInt();
    if (id == 0) {
        muestraAviso(kAviso, "Es necesario seleccionar una sucursal\r\rPuedes agregar sucursales en el Servidor Vexlor.",
                     IconoAviso::Advertencia);
        return false;
    }
    // Both an empty selection and the no-warehouse value are rejected.
    if (vAlmacen->currentIndex() < 0 || vAlmacen->currentData().toInt() == kSinAlmacen) {
        muestraAviso(kAviso, "Seleccione el almacén principal de esta sucursal.", IconoAviso::Advertencia);
        return false;
    }
    idSuc = id;
    nomSuc = s(gSucursales->item(filas.front().row(), 0)->text());
    // The replication page's subtitle gains the chosen branch's name.
    page(Replicacion)->setSubTitle(QString(kSubtituloReplicacion) + "\n\n" + q(nomSuc));
    // The tree is loaded from fDB only the first time, so going back and forward keeps the user's
    // ticks.
    if (tree->topLevelItemCount() == 0) {
        try {
            tree->cargaNodos(fDB, ConfigCliente().sufijoReplica);
        } catch (const std::exception& e) {
            muestraAviso(kAviso, e.what(), IconoAviso::Error);
            return false;
        }
    }
    return true;
}

bool TfConfigWiz::guardaArbol() {
    CursorEspera espera;
    try {
        // Writes the changed flags and triggers on the administrator connection; any error keeps
        // the wizard on this page.
        tree->guardaReplicacion(fDB, ConfigCliente().sufijoReplica);
        return true;
    } catch (const std::exception& e) {
        muestraAviso(kAviso, e.what(), IconoAviso::Error);
        return false;
    }
}

// Decides whether Next may leave the current page, doing that page's work along the way. Pages not
// listed always pass.
bool TfConfigWiz::validateCurrentPage() {
    switch (currentId()) {
        case Conexion:
            if (!vEmpresas->currentItem()) {
                muestraAviso(kAviso, "Debes seleccionar una empresa para continuar.", IconoAviso::Advertencia);
                return false;
            }
            // The result is ignored here, because the structure page checks again before it lets
            // the user go on.
            revisaBase(false);
            return true;
        case ActualizarDB:
            // A failed check adds a reminder to the log and keeps the wizard on this page.
            if (revisaBase(true)) return true;
            agregaLog("Es necesario actualizar la base de datos.");
            agregaLog("");
            return false;
        case Servidor: return leeServidor();
        case Sucursal: return validaSucursal();
        case Replicacion: return guardaArbol();
        default: return true;
    }
}

// The last page: the settings, the settings file and the branch table, in
// one transaction of the company database.
void TfConfigWiz::guardaTodo() {
    // Finish is disabled while saving and enabled again only on success, so after a failure it
    // stays disabled.
    button(QWizard::FinishButton)->setEnabled(false);
    lListo->clear();
    CursorEspera espera;
    // Read before the transaction; validaSucursal has already required a warehouse to be selected.
    const int almacen = vAlmacen->currentData().toInt();
    try {
        fb::Transaction t(fDB, {"write", "read_committed", "rec_version", "nowait"});
        RegistroEn registro(t);
        escribeDatosServidor(registro, datosServidor(), idSuc);
        // The plan is built from the server's branches, the branches already stored locally, the
        // chosen branch and the chosen warehouse, and it is applied in the same transaction as the
        // server settings.
        configuracion::aplicaPlanSucursales(
            t, configuracion::planificaSucursales(mSuc, configuracion::sucursalesLocales(t), idSuc, almacen));
        t.commit();
        // The settings file is written after the commit, outside the transaction.
        escribeArchivoSucursal(s(vConexiones->currentText()), sEmpresa, Secreto(vPassword->text().toStdString()));
    } catch (const std::exception& e) {
        lGuardando->setText("No fue posible guardar la configuración.");
        muestraAviso(kAviso, e.what(), IconoAviso::Error);
        return;
    }
    // This success text replaces the initial saving text only when every step above has finished.
    lGuardando->setText("Ya está configurada esta sucursal.");
    lListo->setText(q(nomSuc) + "\n\nEn la configuración general podrás:\n"
                    "- Configurar series para los documentos de esta empresa.\n"
                    "- Definir que información se envía o recibe.");
    button(QWizard::FinishButton)->setEnabled(true);
}

}  // namespace vx
