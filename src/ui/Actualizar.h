#pragma once
// TfActualizar: the update window of "Actualizar el sistema". On its first
// showing it asks the update server for the newest version and shows the
// change log; "Actualizar" downloads and checks the build and hands the
// restart command to the main window. The network work runs on a thread of
// the window's own; what it reports reaches the widgets through queued calls.
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "actualizacion/Actualizar.h"

namespace vx {

class TfActualizar final : public QDialog {
    Q_OBJECT
public:
    // The ERP login asked before downloading when the configuration is loaded
    // (none: not asked); false keeps everything as it was.
    using PideAcceso = std::function<bool()>;
    // A Yes/No question, No by default.
    using Confirma = std::function<bool(const QString& titulo, const QString& pregunta)>;
    // The command that starts the restart helper, once the build is ready.
    using AlListo = std::function<void(const std::string& comando)>;

    explicit TfActualizar(ParametrosActualizacion parametros, QWidget* parent = nullptr);
    ~TfActualizar() override;

    void setPideAcceso(PideAcceso f) { pideAcceso_ = std::move(f); }
    void setConfirma(Confirma f) { confirma_ = std::move(f); }
    void setAlListo(AlListo f) { alListo_ = std::move(f); }

    bool Actualizando() const { return actualizar_.Actualizando(); }
    QString estatus() const { return lbEstatus->text(); }
    QString cambios() const { return vLog->toPlainText(); }
    QPushButton* boton() const { return bDown; }
    const QProgressBar* progreso() const { return PB; }

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void bDownClick();
    void enSegundoPlano(std::function<void()> tarea);
    void mensaje(const std::string& texto);
    void avance(const std::string& nombre, std::uint64_t recibidos, std::uint64_t total);
    void finBusqueda(bool nueva);
    void finDescarga(bool lista);
    // Runs `f` on the user-interface thread (dropped if the window is gone).
    void enVentana(std::function<void()> f);

    QLabel* lbEstatus;
    QLabel* lbNombre;
    QProgressBar* PB;
    QPlainTextEdit* vLog;
    QPushButton* bDown;
    TActualizar actualizar_;
    PideAcceso pideAcceso_;
    Confirma confirma_;
    AlListo alListo_;
    bool PrimeraVez = true;
    // The progress bar's next step (the window's thread only).
    std::uint64_t fnext_ = 0, fstep_ = 0;
    std::thread hilo_;
};

}  // namespace vx
