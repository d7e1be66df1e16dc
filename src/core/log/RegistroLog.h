#pragma once
// The log pane's algorithm without the widget: each text is shown line by line
// in styled pieces on a surface (cleared when it holds 500 lines) and written
// to the daily log file; a file error is shown as "Error I/O: " and the log
// goes on.
#include <string>
#include <string_view>
#include <vector>

#include "core/log/ArchivoLog.h"
#include "core/log/EstilosLog.h"

namespace vx {

// Where the lines are shown.
class SuperficieLog {
public:
    virtual ~SuperficieLog() = default;
    // Lines shown since the surface was last cleared.
    virtual int lineas() const = 0;
    virtual void limpia() = 0;
    // Before a text: stop repainting, put the caret at the end.
    virtual void comienza() {}
    // One line in its pieces, then a line end; no pieces is an empty line.
    virtual void muestra(const std::vector<Tramo>& tramos) = 0;
    // After a text: repaint and bring the last line into view.
    virtual void termina() {}
};

class TRegistroLog {
public:
    static constexpr int kMaxLineas = 500;

    TRegistroLog(SuperficieLog& superficie, TArchivoLog archivo);

    // Shows the text and writes it to the file. A call made while a text is
    // being written (re-entry from a repaint) is dropped.
    void Log(std::string_view texto);

    std::string NombreLog(std::string_view prefijo) { return fArchivo.NombreLog(prefijo); }
    const TArchivoLog& archivo() const { return fArchivo; }

private:
    void muestraTexto(std::string_view texto);

    SuperficieLog& fSuperficie;
    TArchivoLog fArchivo;
    bool FEscribiendo = false;
};

}  // namespace vx
