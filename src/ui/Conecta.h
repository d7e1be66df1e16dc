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
#include <string>

#include "db/Conexiones.h"
#include "db/fb/Conexion.h"

namespace vx {

// The database server of the connection last chosen in the dialog, for the
// administrator's later tasks. User-interface thread.
std::string& servidorActual();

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
    bool conectaComoAdministrador(fb::Database& db, const std::string& archivo, const char* proceso,
                                  const QString& tituloAcceso);
    // Whether the ERP database is recent enough (says so when it is not).
    bool versionSoportada();

    std::map<std::string, TConn> fConexiones;
    fb::Database LocalConfig;
    fb::Database LocalDB;
};

}  // namespace vx
