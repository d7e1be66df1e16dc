#pragma once
// TfConfigWiz: a branch set up in seven pages: the ERP connection and
// company, the replication structure, head office's server, which of its
// branches this database is and its main warehouse, what is sent and
// received, and the save. A page is entered only when the page before it is
// in order; nothing is written before the last page except what the
// structure's upgrade and the tree's save write.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QWizard>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/configuracion/ConsultaSucursales.h"
#include "app/configuracion/GuardaSucursal.h"
#include "core/Secreto.h"
#include "db/Conexiones.h"
#include "db/fb/Conexion.h"
#include "engine/configuracion/PlanSucursales.h"

namespace vx {

class TfArbolReplicacion;

// Asks head office; none with `error` set when the connection, the login or
// the exchange failed.
using ConsultaServidor = std::function<std::optional<RespuestaServidor>(
    const DatosServidor& servidor, const Secreto& clave, int sucursal, std::string& error)>;

class TfConfigWiz final : public QWizard {
    Q_OBJECT
public:
    enum Pagina { Bienvenida, Conexion, ActualizarDB, Servidor, Sucursal, Replicacion, Fin };

    TfConfigWiz(std::map<std::string, TConn> conexiones, ConsultaServidor consulta, QWidget* parent = nullptr);
    ~TfConfigWiz() override;

    bool validateCurrentPage() override;

    // Page 2
    QComboBox* vConexiones;
    QPushButton* bConecta;
    QListWidget* vEmpresas;
    // Page 3
    QPlainTextEdit* mLog;
    QPushButton* bActualizaDB;
    QPushButton* bUsrVexlor;
    // Page 4
    QLineEdit* vServidor;
    QLineEdit* vPuerto;
    QLineEdit* vPassword;
    QLineEdit* vHuella;
    // Page 5
    QTableWidget* gSucursales;
    QComboBox* vAlmacen;
    // Page 6
    TfArbolReplicacion* tree = nullptr;
    // Page 7
    QLabel* lGuardando;
    QLabel* lListo;

    int idSuc = 0;
    std::string nomSuc;

    // "&Conectar": the chosen connection's companies.
    void bConectaClick();
    // "Actualizar DB": the structure installer, its progress in the page's log.
    void ActDBClick();
    // "Usuario Vexlor": the replication user created by hand.
    void bUsrVexlorClick();

private:
    QWizardPage* paginaBienvenida();
    QWizardPage* paginaConexion();
    QWizardPage* paginaActualizar();
    QWizardPage* paginaServidor();
    QWizardPage* paginaSucursal();
    QWizardPage* paginaReplicacion();
    QWizardPage* paginaFin();

    void entraConexiones();
    const TConn* conexionElegida() const;
    // The structure check of the chosen company; `conAviso` also shows a
    // failure in a message box.
    bool revisaBase(bool conAviso);
    void llenaDesdeAjustes();
    void agregaLog(const QString& linea);
    bool leeServidor();
    void muestraSucursales();
    void leeAlmacenes();
    bool validaSucursal();
    bool guardaArbol();
    void guardaTodo();
    DatosServidor datosServidor() const;

    std::map<std::string, TConn> fConexiones;
    ConsultaServidor fConsulta;
    std::string sEmpresa;
    fb::Database fDB;
    std::vector<configuracion::SucursalServidor> mSuc;
};

}  // namespace vx
