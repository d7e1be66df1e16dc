#pragma once
// Tfseries_documentos: the document series of the company, one tab per
// module with its ERP folio rows; "Aplicar" gives one general series to the
// ticked modules in memory, and the configuration window's "Guardar las
// series" writes them (`SaveSeries`) through the same writer as the series
// head office sends.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "db/fb/Conexion.h"
#include "engine/configuracion/RevisionSeries.h"
#include "engine/configuracion/SeriesDocumentos.h"
#include "engine/configuracion/SucursalesErp.h"

namespace vx {

class TfSeriesDocumentos final : public QWidget {
    Q_OBJECT
public:
    explicit TfSeriesDocumentos(QWidget* parent = nullptr);

    // Loads every module's folio rows and the two folios.
    void llenaSeries(fb::Database& db);
    // Shows the lists and the ERP's branches ("Sucursal A.S.").
    void muestra(configuracion::SeriesCargadas series, std::vector<configuracion::SucursalErp> sucursales);
    // "Aplicar": the general series on the ticked modules, in memory.
    bool vAplicarClick();
    // Checks and writes the applied series on `t`; false (with its message,
    // on the tab and row at fault) when a check fails. The caller commits.
    bool SaveSeries(fb::Transaction& t);
    // "Sucursal A.S.": the lists show the chosen ERP branch's rows.
    void vSucursalesChange(int indice);

    QLineEdit* vSerieGen;
    QComboBox* vSucursales;
    QPushButton* vAplicar;
    QTabWidget* PagesDocs;
    std::map<std::string, QCheckBox*> cambiar;  // by module ("IN", ..., "Vexlor")
    std::map<std::string, QTableWidget*> rejillas;
    QLineEdit* vFolioIF;
    QLineEdit* vFolioReq;
    QAction* bSave = nullptr;
    // The Yes/No questions of "Aplicar" (No by default).
    std::function<bool(const QString& titulo, const QString& pregunta)> confirma;
    std::string sSerieGral;
    // The ERP branch whose concept folios the save writes (0: every one).
    std::int64_t iSucursalAS = 0;

private:
    void muestraListas();
    std::set<std::string> marcados() const;
    bool confirmaListas(const std::set<std::string>& tipos);
    void senalaFalla(const configuracion::FallaSeries& falla);

    std::optional<configuracion::SeriesCargadas> fSeries;
    // The ERP branches in the order of `vSucursales`' items.
    std::vector<configuracion::SucursalErp> fSucursales;
    // Per kind, the list row each grid row shows.
    std::map<std::string, std::vector<std::size_t>> fFilasMostradas;
};

}  // namespace vx
