#pragma once
// TClienteLog: the scrolling, coloured log pane of the main window and the
// daily log file behind it. Any thread may log; a line from another thread is
// handed to the user-interface thread and the sender waits until it is shown
// (see TEjecutorUI for when it does not wait).
#include <QTextEdit>

#include <string>

#include "core/Bitacora.h"
#include "core/log/EstatusLog.h"
#include "core/log/RegistroLog.h"
#include "ui/EjecutorUI.h"

namespace vx {

class TClienteLog final : public QTextEdit, public Bitacora, private SuperficieLog {
    Q_OBJECT
public:
    // Resets the process-wide status callback. `archivo` defaults to the logs
    // folder of the data folder and the system clock.
    explicit TClienteLog(QWidget* parent = nullptr, TArchivoLog archivo = TArchivoLog());
    // Shows what other threads handed over before the pane goes.
    ~TClienteLog() override;

    // Any thread.
    void Log(const std::string& texto) override;
    // Any thread: MsgColor and Mensaje together.
    void Estatus(const std::string& mensaje, Color color) override;

    // User-interface thread.
    std::string NombreLog(const std::string& prefijo) { return fRegistro.NombreLog(prefijo); }
    const TArchivoLog& archivo() const { return fRegistro.archivo(); }
    TCntEstatus Estado() const { return fEstatus.Estado(); }
    void setEstado(TCntEstatus estado) { fEstatus.setEstado(estado); }
    const std::string& Mensaje() const { return fEstatus.Mensaje(); }
    void setMensaje(std::string mensaje) { fEstatus.setMensaje(std::move(mensaje)); }
    Color MsgColor() const { return fEstatus.MsgColor(); }
    void setMsgColor(Color color) { fEstatus.setMsgColor(color); }

    // Lines shown since the pane was last cleared.
    int lineas() const override;

private:
    void limpia() override;
    void comienza() override;
    void muestra(const std::vector<Tramo>& tramos) override;
    void termina() override;

    TEjecutorUI fEjecutor;
    TRegistroLog fRegistro;
    TEstatusLog fEstatus;
};

}  // namespace vx
