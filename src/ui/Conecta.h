#pragma once
// TfConecta, "Conexión a Microsip": the user picks one of the ERP's named
// connections and one of its companies (read from the connection's
// configuration database as the ERP's administrator); "&Aceptar" opens the
// company, checks that the ERP is recent enough and stores the choice in the
// settings file.
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <map>
#include <optional>
#include <vector>
#include <string>

#include "db/Conexiones.h"
#include "db/fb/Conexion.h"

namespace vx {

// The database server of the connection last chosen in the dialog, for the
// administrator's later tasks. User-interface thread.
std::string& servidorActual();

// Opens `db` on `archivo` as the ERP's administrator, asking for the
// password (login dialog captioned `tituloAcceso`, tested on the ERP's
// configuration database `config`) the first time.
bool conectaComoAdministrador(fb::Database& db, const std::string& config, const std::string& archivo,
                              const char* proceso, const QString& tituloAcceso, QWidget* padre);

// The companies of the connection (its configuration database, as the
// administrator); none when the login was refused or the database failed.
std::optional<std::vector<std::string>> leeEmpresas(const TConn& conexion, QWidget* padre);

class TfConecta final : public QDialog {
    Q_OBJECT
public:
    // The oldest ERP database (VERSIONES_DB) this program works with.
    static constexpr int kVersionMinima = 1087;

    explicit TfConecta(std::map<std::string, TConn> lstConexiones, QWidget* parent = nullptr);

    // Fills the company list from the chosen connection; true when filled.
    bool CargaEmpresa();
    void muestraEmpresa() { paginas->setCurrentIndex(1); }

    QTabWidget* paginas;
    QComboBox* vConexiones;
    QPushButton* bConecta;
    QListWidget* vEmpresas;
    QPushButton* bOk;
    QPushButton* bCancel;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    const TConn* conexionElegida() const;
    // Selects the connection and company of the settings file.
    void seleccionaGuardadas(bool soloEmpresa);
    // Whether the ERP database is recent enough (says so when it is not).
    bool versionSoportada();

    std::map<std::string, TConn> fConexiones;
    fb::Database LocalDB;
};

}  // namespace vx
