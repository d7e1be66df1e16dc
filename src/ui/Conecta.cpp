/*
 * Implements the connection dialog and the administrator-login helpers it shares with the
 * configuration wizard. The user picks a named connection and presses Conectar. leeEmpresas then
 * logs in as administrator and reads that connection's companies. The user picks one, and accept
 * opens that company's database, checks its version and records both names in the settings file.
 * showEvent and seleccionaGuardadas preselect what the settings file holds. The administrator
 * password is requested only while the Secreto from passwordAdministrador is empty.
 */
#include "ui/Conecta.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "core/Avisos.h"
#include "core/Texto.h"
#include "db/ArchivoAjustes.h"
#include "db/Proceso.h"
#include "db/Trdata.h"
#include "db/fb/Sentencia.h"
#include "ui/Acceso.h"
#include "ui/Dialogos.h"

namespace vx {
namespace {

constexpr const char* kAviso = "Aviso del sistema";

// The new page is parented to paginas, which owns it.
QWidget* pagina(QTabWidget* paginas, const QString& titulo) {
    auto* p = new QWidget(paginas);
    paginas->addTab(p, titulo);
    return p;
}

}  // namespace

// This is a function-local static, created on first use and shared by every caller; leeEmpresas
// sets it.
std::string& servidorActual() {
    static std::string servidor;
    return servidor;
}

TfConecta::TfConecta(std::map<std::string, TConn> lstConexiones, QWidget* parent)
    : QDialog(parent), fConexiones(std::move(lstConexiones)) {
    setWindowTitle("Conexión a Microsip");
    paginas = new QTabWidget(this);

    auto* conexion = pagina(paginas, "Conexión");
    vConexiones = new QComboBox(conexion);
    for (const auto& [nombre, datos] : fConexiones) vConexiones->addItem(QString::fromStdString(nombre));
    // Nothing is selected at first, so Aceptar stays disabled until the user or
    // seleccionaGuardadas picks a connection.
    vConexiones->setCurrentIndex(-1);
    bConecta = new QPushButton("&Conectar", conexion);
    auto* filaConexion = new QVBoxLayout(conexion);
    filaConexion->addWidget(new QLabel("Conexión:", conexion));
    filaConexion->addWidget(vConexiones);
    filaConexion->addWidget(bConecta, 0, Qt::AlignRight);
    filaConexion->addStretch();

    auto* empresa = pagina(paginas, "Empresa");
    vEmpresas = new QListWidget(empresa);
    vEmpresas->setSortingEnabled(true);
    auto* filaEmpresa = new QVBoxLayout(empresa);
    filaEmpresa->addWidget(new QLabel("&Seleccione la empresa que desea usar con Vexlor", empresa));
    filaEmpresa->addWidget(vEmpresas);

    auto* contenido = new QVBoxLayout;
    contenido->addWidget(paginas);
    const BotonesDialogo botones = colocaDialogo(this, contenido);
    bOk = botones.bOk;
    bCancel = botones.bCancel;
    bOk->setEnabled(false);
    // The Conectar button does not become the default when focused, so Enter keeps going to the
    // dialog's default button.
    bConecta->setAutoDefault(false);
    resize(380, 320);

    // Changing the connection discards the companies read for the previous one and enables Aceptar
    // only for a real selection.
    connect(vConexiones, &QComboBox::currentIndexChanged, this, [this](int indice) {
        vEmpresas->clear();
        bOk->setEnabled(indice >= 0);
    });
    connect(bConecta, &QPushButton::clicked, this, [this] {
        if (CargaEmpresa()) muestraEmpresa();
    });
    // Activating a company moves focus to the OK button.
    connect(vEmpresas, &QListWidget::itemActivated, this, [this] { bOk->setFocus(); });
}

const TConn* TfConecta::conexionElegida() const {
    // Looks up the trimmed combo text and returns nullptr when it names no known connection.
    const auto i = fConexiones.find(vConexiones->currentText().trimmed().toStdString());
    return i == fConexiones.end() ? nullptr : &i->second;
}

void TfConecta::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Preselection runs each time the dialog is shown, after Qt's own handling.
    seleccionaGuardadas(false);
}

// With soloEmpresa false, it also selects the stored connection and loads that connection's
// companies when the selection changes. CargaEmpresa calls back here with true, so that inner call
// only selects the company and stops.
void TfConecta::seleccionaGuardadas(bool soloEmpresa) {
    ArchivoAjustes ini;
    ini.lee();
    if (!soloEmpresa) {
        const int indice = vConexiones->findText(QString::fromStdString(ini.conexion()));
        if (indice >= 0 && vConexiones->currentIndex() != indice) {
            vConexiones->setCurrentIndex(indice);
            CargaEmpresa();
        }
        // A sole known connection is chosen when nothing was stored or nothing matched.
        if (vConexiones->currentIndex() < 0 && vConexiones->count() == 1) vConexiones->setCurrentIndex(0);
    }
    const auto guardada = vEmpresas->findItems(QString::fromStdString(ini.empresa()), Qt::MatchExactly);
    if (!guardada.isEmpty()) vEmpresas->setCurrentItem(guardada.front());
}

bool conectaComoAdministrador(fb::Database& db, const std::string& config, const std::string& archivo,
                              const char* proceso, const QString& tituloAcceso, QWidget* padre) {
    // Any earlier connection of db is closed first.
    db.disconnect();
    db.fileName = archivo;
    Secreto& password = passwordAdministrador();
    // The login dialog appears only while no password is held; a refusal ends the call with false.
    if (password.vacio() && !PideAcceso(config, nullptr, password, tituloAcceso, padre))
        return false;
    // The password goes into the parameters only for the connect call. The parameters are then set
    // again without it, so db does not keep it afterwards, whether or not the connection
    // succeeded.
    db.fijaParametros({"lc_ctype=ISO8859_1", "user_name=SYSDBA", "password=" + password.valor(),
                       std::string("sql_role_name=") + kRolErp});
    std::string msg;
    // ConectaBase's result is returned unchanged; exceptions it throws reach the caller.
    const bool conectada = ConectaBase(db, proceso, msg, true, false, false);
    db.fijaParametros({"lc_ctype=ISO8859_1", "user_name=SYSDBA", std::string("sql_role_name=") + kRolErp});
    return conectada;
}

std::optional<std::vector<std::string>> leeEmpresas(const TConn& conexion, QWidget* padre) {
    fb::Database config;
    try {
        // The server is recorded before connecting, so it names this connection even if the login
        // fails.
        servidorActual() = conexion.Server;
        // Both paths are the configuration database: the login is tested on it, and it is also the
        // database opened.
        if (!conectaComoAdministrador(config, rutasEmpresa(conexion, "").config, rutasEmpresa(conexion, "").config,
                                      "Conecta Emp", "Acceso", padre))
            return std::nullopt;
        CursorEspera espera;
        std::vector<std::string> empresas;
        fb::Transaction lectura(config, {"read", "read_committed", "rec_version"});
        fb::Statement qConfig(lectura, "qConfig");
        qConfig.setSQL({"select nombre_corto", "from empresas"});
        // The first column of each row is taken as a company name. An empty table gives an empty
        // list, not nullopt.
        for (qConfig.exec(); !qConfig.eof(); qConfig.next()) empresas.push_back(qConfig.field(0u).asString());
        qConfig.close();
        lectura.commit();
        config.disconnect();
        return empresas;
    } catch (const std::exception&) {
        config.disconnect();
        return std::nullopt;
    }
}

bool TfConecta::CargaEmpresa() {
    // The list is emptied first, so any failure leaves it empty.
    vEmpresas->clear();
    const TConn* conexion = conexionElegida();
    if (!conexion) return false;
    const auto empresas = leeEmpresas(*conexion, this);
    if (!empresas) return false;
    for (const auto& e : *empresas) vEmpresas->addItem(QString::fromStdString(e));
    // Row 0 is only a fallback; seleccionaGuardadas replaces it with the stored company when that
    // company is listed.
    if (vEmpresas->count() > 0) vEmpresas->setCurrentRow(0);
    seleccionaGuardadas(true);
    return true;
}

bool TfConecta::versionSoportada() {
    fb::Transaction lectura(LocalDB, {"read", "read_committed", "rec_version"});
    fb::Statement query(lectura, "Query");
    query.setSQL({"select max(version_db)", "from versiones_db"});
    query.exec();
    // No row, or a null maximum, counts as 0, which is always below kVersionMinima.
    const long long version = query.eof() || query.field(0u).isNull() ? 0 : query.field(0u).asInt64();
    query.close();
    lectura.commit();
    if (version >= kVersionMinima) return true;
    muestraAviso(kAviso,
                 "Vexlor 2025 no soporta versiones anteriores a Microsip 2023, Le recomendamos actualizar a la "
                 "versión más reciente de Microsip",
                 IconoAviso::Advertencia);
    return false;
}

void TfConecta::accept() {
    const TConn* conexion = conexionElegida();
    if (!conexion) {
        muestraAviso(kAviso, "Primero debe elegir una conexión válida.", IconoAviso::Informacion);
        return;
    }
    if (!vEmpresas->currentItem()) {
        muestraAviso(kAviso, "Primero debe elegir una empresa", IconoAviso::Informacion);
        return;
    }
    const std::string empresa = vEmpresas->currentItem()->text().toStdString();
    try {
        // The login is tested on the configuration database, but LocalDB is opened on the chosen
        // company's own database.
        if (!conectaComoAdministrador(LocalDB, rutasEmpresa(*conexion, "").config, rutasEmpresa(*conexion, empresa).empresa,
                                      "ConectaOK",
                                      "Configurar una conexión", this))
            return;
        const bool soportada = versionSoportada();
        // LocalDB is needed only for the version check and is closed whatever the result.
        LocalDB.disconnect();
        if (!soportada) return;
        ArchivoAjustes ini;
        ini.lee();
        // The choice is stored only after a successful open and a passing version check.
        ini.fija("vexlor_cliente", "conexion", vConexiones->currentText().trimmed().toStdString());
        ini.fija("vexlor_cliente", "empresa", empresa);
        ini.escribe();
    } catch (const std::exception& e) {
        LocalDB.disconnect();
        muestraAviso(kAviso, std::string("Ocurrió un error al conectar a la base de datos:\r") + e.what(),
                     IconoAviso::Informacion);
        return;
    }
    // Reached only when every check has passed and the choice has been stored.
    QDialog::accept();
}

}  // namespace vx
