/*
 * Drives the update dialog. TActualizar does the network work on hilo_ and reports through mensaje
 * and avance, which pass their results to the widgets with enVentana's queued calls. The first
 * showEvent starts the version search; finBusqueda enables the button when a newer build exists;
 * bDownClick, after the optional login, starts the download; finDescarga hands the restart command
 * to alListo_. Each background task sets a busy cursor that its finishing handler restores, and
 * closing during an update asks first and then cancels.
 */
#include "ui/Actualizar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QMetaObject>
#include <QVBoxLayout>

#include "ui/Dialogos.h"

namespace vx {

// confirma_ starts as preguntaSiNo; the callbacks given to actualizar_ capture this and run on the
// worker thread.
TfActualizar::TfActualizar(ParametrosActualizacion parametros, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint),
      lbEstatus(new QLabel(this)),
      lbNombre(new QLabel(this)),
      PB(new QProgressBar(this)),
      vLog(new QPlainTextEdit(this)),
      bDown(new QPushButton(QStringLiteral("Actualizar"), this)),
      actualizar_(
          std::move(parametros), [this](const std::string& t) { mensaje(t); },
          [this](const std::string& n, std::uint64_t r, std::uint64_t t) { avance(n, r, t); }),
      confirma_(preguntaSiNo) {
    setWindowTitle(QStringLiteral("Actualizar Vexlor"));
    lbEstatus->setAlignment(Qt::AlignCenter);
    lbEstatus->setWordWrap(true);
    vLog->setReadOnly(true);
    bDown->setEnabled(false);
    auto* capas = new QVBoxLayout(this);
    for (QWidget* w : std::initializer_list<QWidget*>{lbEstatus, lbNombre, PB, vLog, bDown}) capas->addWidget(w);
    connect(bDown, &QPushButton::clicked, this, [this] { bDownClick(); });
    resize(460, 360);
}

TfActualizar::~TfActualizar() {
    // Cancels first so that the join does not wait for a whole download.
    actualizar_.cancela();
    if (hilo_.joinable()) hilo_.join();
}

void TfActualizar::enVentana(std::function<void()> f) {
    // Queued with this as context: f runs later on the window's thread, not on the caller's.
    QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

// One task at a time: the button is off while one runs.
void TfActualizar::enSegundoPlano(std::function<void()> tarea) {
    // Joins the finished previous task before its std::thread is replaced, because assigning to a
    // joinable thread terminates the program.
    if (hilo_.joinable()) hilo_.join();
    // Each set override cursor needs one restore; finBusqueda and finDescarga provide it.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    hilo_ = std::thread(std::move(tarea));
}

void TfActualizar::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    setWindowTitle(QStringLiteral("Actualizar - versión actual: ") + QString::fromStdString(actualizar_.V2()));
    // The search runs only on the first showing; later showings only refresh the title.
    if (!PrimeraVez) return;
    PrimeraVez = false;
    enSegundoPlano([this] {
        const bool nueva = actualizar_.BuscaActualizacion();
        enVentana([this, nueva] { finBusqueda(nueva); });
    });
}

void TfActualizar::finBusqueda(bool nueva) {
    QApplication::restoreOverrideCursor();
    vLog->setPlainText(QString::fromStdString(actualizar_.cambios()));
    bDown->setEnabled(nueva);
}

void TfActualizar::bDownClick() {
    // A refused login leaves the button and state as they were.
    if (pideAcceso_ && !pideAcceso_()) return;
    bDown->setEnabled(false);
    enSegundoPlano([this] {
        const bool lista = actualizar_.Actualiza();
        enVentana([this, lista] { finDescarga(lista); });
    });
}

void TfActualizar::finDescarga(bool lista) {
    QApplication::restoreOverrideCursor();
    lbNombre->clear();
    if (!lista) {
        // A failed or cancelled download enables the button again for another try.
        bDown->setEnabled(true);
        return;
    }
    // Nothing is handed on without a restart command or a receiver for it.
    if (actualizar_.comandoReinicio() && alListo_) alListo_(*actualizar_.comandoReinicio());
}

// From the window's thread: the status line ("Descargando: " goes to the
// file label). Problems ("<>") show in red and are kept in the memo.
void TfActualizar::mensaje(const std::string& texto) {
    enVentana([this, t = QString::fromStdString(texto)] {
        // Download file names go to their own label and leave the status line as it was.
        if (t.trimmed().startsWith(QStringLiteral("Descargando:"))) {
            lbNombre->setText(t.trimmed());
            return;
        }
        const bool problema = t.contains(QStringLiteral("<>"));
        // A problem turns the status red; the next ordinary message clears the colour.
        lbEstatus->setStyleSheet(problema ? "color: red;" : "");
        lbEstatus->setText(t.trimmed());
        // Every reason stays in sight below the change log.
        if (problema) vLog->appendPlainText(t.trimmed());
    });
}

// From the window's thread: the bar moves in 25 steps of the announced size.
void TfActualizar::avance(const std::string&, std::uint64_t recibidos, std::uint64_t total) {
    // Received bytes falling below the last threshold minus a step mean a new file: with a total
    // of 1000 the step is 40, and after 960 sets fnext_ to 1000, a new file at 0 resets fnext_ so
    // it shows.
    if (recibidos < fnext_ - std::min(fnext_, fstep_)) fnext_ = 0;
    // The last chunk always shows, because recibidos equal to total is not less than it.
    if (total == 0 || (recibidos < fnext_ && recibidos < total)) return;
    fstep_ = std::max<std::uint64_t>(total / 25, 1);
    fnext_ = recibidos + fstep_;
    enVentana([this, recibidos, total] {
        if (total == 0) return;
        // QProgressBar takes int, so sizes above INT32_MAX are clamped.
        PB->setMaximum(static_cast<int>(std::min<std::uint64_t>(total, INT32_MAX)));
        PB->setValue(static_cast<int>(std::min<std::uint64_t>(recibidos, INT32_MAX)));
    });
}

void TfActualizar::closeEvent(QCloseEvent* evento) {
    // Asks only while an update runs; answering No keeps the window open.
    if (Actualizando() && !confirma_(QStringLiteral("Salir"), QStringLiteral("¿Desea cancelar la actualización?"))) {
        evento->ignore();
        return;
    }
    actualizar_.cancela();
    evento->accept();
}

}  // namespace vx
