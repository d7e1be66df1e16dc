#pragma once
// TfConfigCliente, "Configuración": the branch's settings after its first
// set-up. "General" holds the settings of "Vexlor"/"Config_Cliente" (saved
// within the window's bounds), "Series para documentos" the document series
// frame and "Replicación" the replication tree. The window works on a
// connection of its own to the company database, as the ERP's
// administrator; every save queues table 2000 so head office learns it.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>

#include <map>
#include <string>

#include "app/configuracion/AjustesGenerales.h"
#include "db/fb/Conexion.h"

namespace vx {

class TfArbolReplicacion;
class TfSeriesDocumentos;

class TfConfigCliente final : public QDialog {
    Q_OBJECT
public:
    enum Pestana { General, Series, Replicacion };

    explicit TfConfigCliente(QWidget* parent = nullptr);
    ~TfConfigCliente() override;

    // Reads the settings file's connection and company, checks the
    // structure and fills the tabs; false when the company cannot be opened.
    bool carga();

    // "Guardar la configuración", "Guardar la replicación", "Guardar las series".
    bool guardaGeneral();
    bool guardaReplicacion();
    bool guardaSeries();
    void actualizaBD();

    QTabWidget* paginas;
    QToolBar* barra;
    QAction *bGuardar, *bConexion, *bActualizaBD, *bUsrVexlor, *bGuardaSeries, *bGuardaReplicacion;
    QLineEdit* vServidor;
    QSpinBox* vPuerto;
    QSpinBox* vSegundos;
    QLineEdit* vPassword;
    QSpinBox* vReconexion;
    std::map<std::string, QSpinBox*> vMaximos;  // by key
    QLabel* lConexion;
    QLabel* lEmpresa;
    QLabel* lEstatus;
    QSpinBox* vDiasCola;
    QSpinBox* vDiasLogs;
    QCheckBox* cCerrar;
    QCheckBox* cExistencias;
    QSpinBox* vExistencias;
    TfArbolReplicacion* tree;
    TfSeriesDocumentos* fseries;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    QWidget* pestanaGeneral();
    void muestraBotones(int pestana);
    bool conecta();
    void llenaGeneral(const AjustesGenerales& a);
    AjustesGenerales leeGeneral() const;
    // Commits `t` after queueing the configuration change for head office.
    void registraYConfirma(fb::Transaction& t);

    fb::Database fDB;
    bool fSeriesCargadas = false;
    // The last "Actualizar BD" could not create the replication user.
    bool fFaltaUsuario = false;
};

}  // namespace vx
