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

#include <map>
#include <set>
#include <optional>
#include <string>

#include "db/fb/Conexion.h"
#include "engine/configuracion/SeriesDocumentos.h"

namespace vx {

class TfSeriesDocumentos final : public QWidget {
    Q_OBJECT
public:
    explicit TfSeriesDocumentos(QWidget* parent = nullptr);

    // Loads every module's folio rows and the two folios.
    void llenaSeries(fb::Database& db);
    // "Aplicar": the general series on the ticked modules, in memory.
    bool vAplicarClick();
    // Checks and writes the applied series on `t`; false (with its message)
    // when a check fails. The caller commits.
    bool SaveSeries(fb::Transaction& t);

    QLineEdit* vSerieGen;
    QComboBox* vSucursales;
    QPushButton* vAplicar;
    QTabWidget* PagesDocs;
    std::map<std::string, QCheckBox*> cambiar;  // by module ("IN", ..., "Vexlor")
    std::map<std::string, QTableWidget*> rejillas;
    QLineEdit* vFolioIF;
    QLineEdit* vFolioReq;
    QAction* bSave = nullptr;
    std::string sSerieGral;

private:
    void muestraListas();
    std::set<std::string> marcados() const;

    std::optional<configuracion::SeriesCargadas> fSeries;
};

}  // namespace vx
