/*
 * A form for changing document series across the ERP's modules: a general series, a branch choice,
 * one tab per module with a check box and a read-only grid of series rows, and the inventory and
 * requirements folios. llenaSeries reads everything in one transaction; a branch change recomputes
 * which rows each grid shows. Aplicar validates the input, asks about doubtful lists, applies the
 * series in memory, refreshes the grids and remembers the series. SaveSeries then checks and
 * writes inside the caller's transaction. A failed check takes the user to the tab and row
 * concerned.
 */
#include "ui/SeriesDocumentos.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

#include "core/Avisos.h"
#include "db/Registro.h"
#include "db/Util.h"
#include "engine/configuracion/EscrituraSeries.h"
#include "engine/configuracion/SerieGeneral.h"
#include "ui/Dialogos.h"

namespace vx {
namespace {

constexpr const char* kAviso = "Aviso del sistema";

QString q(const std::string& s) { return QString::fromStdString(s); }

// A module's tab: caption, hint, check box, list (index in kListasSeries,
// -1 for none) and the columns shown (caption, list column).
struct Modulo {
    const char* tipo;
    const char* pista;
    const char* casilla;
    int lista;
    // The second value is the column read from the module's list for that grid column.
    std::vector<std::pair<const char*, std::size_t>> columnas;
};

// Tab order follows this vector, and pestanaDe maps a type to its index; the entry with list −1
// gets only its check box and the requirements folio.
const std::vector<Modulo>& modulos() {
    static const std::vector<Modulo> m{
        {"IN", "Inventarios", "Cambiar las series de Inventarios", 1, {{"Concepto", 1}, {"Serie", 2}, {"Consecutivo", 3}}},
        {"CM", "Compras", "Cambiar las series de Compras", 2, {{"Tipo de documento", 1}, {"Serie", 2}, {"Consecutivo", 3}}},
        {"PV", "Punto de Venta", "Cambiar las series de Punto de Venta", 0,
         {{"Caja", 1}, {"Documento", 2}, {"Serie", 3}, {"Consecutivo", 4}}},
        {"VE", "Ventas", "Cambiar las series de Ventas", 3,
         {{"Tipo de documento", 1}, {"Modalidad Fact.", 2}, {"Serie", 3}, {"Consecutivo", 4}}},
        {"CP", "Cuentas por Pagar", "Cambiar las series de CxP", 4, {{"Concepto", 1}, {"Serie", 2}, {"Consecutivo", 3}}},
        {"CC", "Cuentas por Cobrar", "Cambiar las series de CxC", 5, {{"Concepto", 1}, {"Serie", 2}, {"Consecutivo", 3}}},
        {"Vexlor", "", "Cambiar las series de Vexlor", -1, {}},
    };
    return m;
}

// The one-letter document types as the user reads them.
QString tipoVisible(const std::string& modulo, const std::string& codigo) {
    // A module with no table here shows the raw code; a code missing from its module's table is
    // shown in brackets.
    static const std::map<std::string, std::map<std::string, const char*>> kTextos{
        {"CM", {{"O", "Orden de compra"}, {"R", "Recepción de mercancía"}, {"C", "Compra"},
                {"D", "Devolución de compras"}, {"r", "Devolución de recepciones"}}},
        {"VE", {{"C", "Cotizaciones"}, {"P", "Pedidos"}, {"R", "Remisiones"}, {"F", "Facturas"},
                {"D", "Devoluciones de ventas"}, {"r", "Devoluciones de remisiones"}}},
        {"PV", {{"V", "Venta de mostrador"}, {"O", "Orden de venta"}, {"D", "Devolución de venta"},
                {"R", "Retiro de caja"}, {"I", "Ingreso de caja"}, {"P", "Cobro de cuentas por cobrar"},
                {"p", "Recibo de pago"}, {"S", "Cobro de servicios"}}}};
    const auto m = kTextos.find(modulo);
    if (m == kTextos.end()) return q(codigo);
    const auto t = m->second.find(codigo);
    return t == m->second.end() ? "[" + q(codigo) + "]" : QString::fromUtf8(t->second);
}

// An unknown type falls back to the first tab.
int pestanaDe(const std::string& tipo) {
    const auto& m = modulos();
    for (std::size_t i = 0; i < m.size(); ++i)
        if (tipo == m[i].tipo) return static_cast<int>(i);
    return 0;
}

}  // namespace

// confirma defaults to preguntaSiNo and is what confirmaListas asks through.
TfSeriesDocumentos::TfSeriesDocumentos(QWidget* parent) : QWidget(parent), confirma(preguntaSiNo) {
    vSerieGen = new QLineEdit(this);
    // Up to three letters, turned to upper case as they are typed.
    vSerieGen->setMaxLength(3);
    vSerieGen->setValidator(new QRegularExpressionValidator(QRegularExpression("[A-Za-z]*"), vSerieGen));
    vSerieGen->setContextMenuPolicy(Qt::NoContextMenu);
    connect(vSerieGen, &QLineEdit::textEdited, this, [this](const QString& t) { vSerieGen->setText(t.toUpper()); });
    vSucursales = new QComboBox(this);
    vSucursales->setToolTip("Sucursal del Administrador de Sucursales de Microsip");
    // Disabled until muestra receives at least one branch.
    vSucursales->setEnabled(false);
    connect(vSucursales, &QComboBox::currentIndexChanged, this, [this](int i) { vSucursalesChange(i); });
    vAplicar = new QPushButton("Aplicar", this);
    connect(vAplicar, &QPushButton::clicked, this, [this] { vAplicarClick(); });
    vFolioIF = new QLineEdit(this);
    vFolioIF->setReadOnly(true);
    vFolioReq = new QLineEdit(this);
    vFolioReq->setReadOnly(true);

    PagesDocs = new QTabWidget(this);
    for (const Modulo& m : modulos()) {
        auto* pagina = new QWidget(PagesDocs);
        auto* l = new QVBoxLayout(pagina);
        auto* casilla = new QCheckBox(m.casilla, pagina);
        // Every module starts checked, so Aplicar changes all of them unless some are unticked.
        casilla->setChecked(true);
        cambiar[m.tipo] = casilla;
        l->addWidget(casilla);
        if (m.lista >= 0) {
            auto* rejilla = new QTableWidget(0, static_cast<int>(m.columnas.size()), pagina);
            QStringList titulos;
            for (const auto& [titulo, col] : m.columnas) titulos << titulo;
            rejilla->setHorizontalHeaderLabels(titulos);
            rejilla->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
            rejilla->setEditTriggers(QAbstractItemView::NoEditTriggers);
            rejilla->verticalHeader()->hide();
            rejillas[m.tipo] = rejilla;
            l->addWidget(rejilla);
        }
        auto* folios = new QFormLayout;
        // The two folio fields are single widgets, placed on the IN and Vexlor tabs only.
        if (std::string(m.tipo) == "IN") folios->addRow("Folio para la toma de inventarios:", vFolioIF);
        if (std::string(m.tipo) == "Vexlor") folios->addRow("Siguiente folio para Requerimientos:", vFolioReq);
        l->addLayout(folios);
        if (m.lista < 0) l->addStretch();
        PagesDocs->addTab(pagina, m.tipo);
        PagesDocs->setTabToolTip(PagesDocs->count() - 1, m.pista);
    }
    auto* arriba = new QFormLayout;
    arriba->addRow("Serie general:", vSerieGen);
    arriba->addRow("Sucursal A.S.:", vSucursales);
    arriba->addRow("", vAplicar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(arriba);
    l->addWidget(PagesDocs);
}

void TfSeriesDocumentos::llenaSeries(fb::Database& db) {
    PagesDocs->setCurrentIndex(0);
    try {
        // One read-committed, no-wait transaction for branches, series and both stored values; it
        // commits only when every read succeeds, and an exception only shows the error.
        fb::Transaction t(db, {"write", "read_committed", "rec_version", "nowait"});
        auto sucursales = configuracion::sucursalesErp(db, t);
        muestra(configuracion::CargaSeries(db, t), std::move(sucursales));
        RegistroEn registro(t);
        vFolioReq->setText(q(FolioVisible(registro.lee(configuracion::folioRequisiciones()))));
        vSerieGen->setText(q(registro.lee(configuracion::serieGeneralGuardada())));
        t.commit();
    } catch (const std::exception& e) {
        muestraAviso("Series de documentos", std::string("Error: ") + e.what(), IconoAviso::Error);
    }
}

// The ERP's branches with the head-office one proposed; proposing filters
// nothing until the user picks a branch.
void TfSeriesDocumentos::muestra(configuracion::SeriesCargadas series,
                                 std::vector<configuracion::SucursalErp> sucursales) {
    {
        // Signals blocked while filling, so vSucursalesChange does not run for the new items
        // before fSeries holds the new series.
        const QSignalBlocker quieto(vSucursales);
        vSucursales->clear();
        fSucursales = std::move(sucursales);
        for (const auto& sucursal : fSucursales) vSucursales->addItem(q(sucursal.nombre));
        vSucursales->setEnabled(!fSucursales.empty());
        if (!fSucursales.empty())
            vSucursales->setCurrentIndex(static_cast<int>(configuracion::sucursalPropuesta(fSucursales)));
    }
    fSeries = std::move(series);
    vFolioIF->setText(q(fSeries->folioInventario));
    muestraListas();
}

void TfSeriesDocumentos::vSucursalesChange(int indice) {
    if (fSucursales.empty() || indice < 0 || !fSeries) return;
    // The picked branch's id is stored in the series, then the grids are rebuilt for it.
    fSeries->sucursal_id = fSucursales.at(static_cast<std::size_t>(indice)).id;
    muestraListas();
}

void TfSeriesDocumentos::muestraListas() {
    if (!fSeries) return;
    for (const Modulo& m : modulos()) {
        if (m.lista < 0) continue;
        const auto cual = static_cast<configuracion::ListaSeries>(m.lista);
        TablaMemoria& lista = *fSeries->listas[cual];
        QTableWidget* rejilla = rejillas.at(m.tipo);
        // Row indices shown are kept per module, so senalaFalla can turn a list row into a grid
        // row.
        auto& filas = fFilasMostradas[m.tipo] = fSeries->filasVisibles(cual);
        rejilla->setRowCount(static_cast<int>(filas.size()));
        for (int fila = 0; fila < static_cast<int>(filas.size()); ++fila) {
            lista.irA(filas[static_cast<std::size_t>(fila)]);
            for (std::size_t c = 0; c < m.columnas.size(); ++c) {
                const std::string valor = lista.campo(m.columnas[c].second).asString();
                // Type and document columns get readable text through tipoVisible; other columns
                // show the raw value.
                const bool esTipo = std::string(m.columnas[c].first).starts_with("Tipo") ||
                                    std::string(m.columnas[c].first) == "Documento";
                rejilla->setItem(fila, static_cast<int>(c),
                                 new QTableWidgetItem(esTipo ? tipoVisible(m.tipo, valor) : q(valor)));
            }
        }
    }
}

std::set<std::string> TfSeriesDocumentos::marcados() const {
    std::set<std::string> r;
    for (const auto& [tipo, casilla] : cambiar)
        if (casilla->isChecked()) r.insert(tipo);
    return r;
}

// No registers, or a purchases or sales type with two folio rows: the
// user decides whether "Aplicar" goes on.
bool TfSeriesDocumentos::confirmaListas(const std::set<std::string>& tipos) {
    using configuracion::tipoRepetido;
    // Each question is asked only for a checked module; a No to any of them stops Aplicar.
    if (tipos.count("PV") && fSeries->listas[configuracion::Cajas]->numFilas() == 0 &&
        !confirma("Cajas de PdV", "No hay cajas configuradas en el punto de venta, ¿Desea continuar?"))
        return false;
    if (tipos.count("VE") && tipoRepetido(*fSeries, configuracion::Ventas) &&
        !confirma("Confirmación", "Existen tipos de documentos repetidos en 'Ventas', ¿Desea Continuar?"))
        return false;
    return !(tipos.count("CM") && tipoRepetido(*fSeries, configuracion::Compras) &&
             !confirma("Confirmación", "Existen tipos de documentos repetidos en 'Compras', ¿Desea Continuar?"));
}

bool TfSeriesDocumentos::vAplicarClick() {
    // The general series as serieGeneral normalises it; an empty result is refused.
    const std::string serie = configuracion::serieGeneral(vSerieGen->text().toStdString());
    if (serie.empty()) {
        vSerieGen->setFocus();
        muestraAviso(kAviso, "Indique una serie para los documentos.", IconoAviso::Advertencia);
        return false;
    }
    const auto tipos = marcados();
    if (tipos.empty()) {
        muestraAviso(kAviso, "No ha seleccionado ningún tipo de documento para cambiar sus series.",
                     IconoAviso::Advertencia);
        return false;
    }
    if (!fSeries || !confirmaListas(tipos)) return false;
    // The chosen branch is remembered for the save; without branches the last value is kept.
    if (!fSucursales.empty() && vSucursales->currentIndex() >= 0)
        iSucursalAS = fSucursales.at(static_cast<std::size_t>(vSucursales->currentIndex())).id;
    const std::string error = configuracion::aplicaSerieGeneral(*fSeries, serie, tipos);
    // Grids redrawn before the error check, so they show whatever the apply left; errors are shown
    // on the point-of-sale tab.
    muestraListas();
    if (!error.empty()) {
        PagesDocs->setCurrentIndex(pestanaDe("PV"));
        muestraAviso(kAviso, error, IconoAviso::Advertencia);
        return false;
    }
    // The inventory folio takes the series only when IN is checked; the requirements folio always
    // does.
    if (tipos.count("IN")) vFolioIF->setText(q(configuracion::folioConSerie(vFolioIF->text().toStdString(), serie)));
    vFolioReq->setText(q(configuracion::folioConSerie(vFolioReq->text().toStdString(), serie)));
    // A non-empty sSerieGral is what lets SaveSeries write; bSave is enabled only when set.
    sSerieGral = serie;
    if (bSave) bSave->setEnabled(true);
    return true;
}

bool TfSeriesDocumentos::SaveSeries(fb::Transaction& t) {
    // Nothing is written until Aplicar has succeeded at least once.
    if (!fSeries || sSerieGral.empty()) return false;
    const auto tipos = marcados();
    if (const auto falla = configuracion::revisaSeries(*fSeries, tipos, vFolioIF->text().toStdString())) {
        senalaFalla(*falla);
        return false;
    }
    configuracion::escribeSeries(*fSeries, {tipos, sSerieGral, vFolioIF->text().toStdString(), iSucursalAS}, t);
    return true;
}

// The tab at fault, its offending row selected (or the folio focused), and
// the check's message.
void TfSeriesDocumentos::senalaFalla(const configuracion::FallaSeries& falla) {
    // Unknown types land on the first tab; a failing row not among those shown selects nothing.
    PagesDocs->setCurrentIndex(pestanaDe(falla.tipo));
    if (falla.fila) {
        const auto& filas = fFilasMostradas[falla.tipo];
        const auto en = std::find(filas.begin(), filas.end(), *falla.fila);
        if (en != filas.end()) rejillas.at(falla.tipo)->selectRow(static_cast<int>(en - filas.begin()));
    } else {
        vFolioIF->setFocus();
    }
    muestraAviso(kAviso, falla.mensaje, IconoAviso::Advertencia);
}

}  // namespace vx
