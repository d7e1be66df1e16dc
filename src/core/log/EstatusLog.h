#pragma once
// The status message of a log's owner (connection state, message and colour)
// and the process-wide status callback that carries every status message to
// the main window's banner.
#include <functional>
#include <string>

#include "core/Bitacora.h"

namespace vx {

enum class TCntEstatus { cnActivo, cnInactivo, cnError, cnEnviando, cnRecibiendo, cnConectado };

using TProcMsg = std::function<void(const std::string& mensaje, Color color)>;

// The one process-wide status callback; an empty one means none. Safe from any
// thread; the callback runs on the thread that sets the message.
void fijaProcMsg(TProcMsg procedimiento);
void notificaEstatus(const std::string& mensaje, Color color);

class TEstatusLog {
public:
    TCntEstatus Estado() const { return FEstado; }
    void setEstado(TCntEstatus estado) { FEstado = estado; }

    Color MsgColor() const { return FMsgColor; }
    void setMsgColor(Color color) { FMsgColor = color; }

    const std::string& Mensaje() const { return FMensaje; }
    // Stores the message and hands it with MsgColor to the status callback.
    void setMensaje(std::string mensaje);
    // Stores it only (for owners that call the callback outside their lock).
    void guardaMensaje(std::string mensaje) { FMensaje = std::move(mensaje); }

private:
    TCntEstatus FEstado = TCntEstatus::cnInactivo;
    std::string FMensaje;
    Color FMsgColor = kColorNormal;
};

}  // namespace vx
