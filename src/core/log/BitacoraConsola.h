#pragma once
// The log of the headless programs: every line goes to the daily log file and
// to an output stream (standard output), stamped as in the file. Safe to call
// from any thread.
#include <iosfwd>
#include <mutex>
#include <string>

#include "core/Bitacora.h"
#include "core/log/ArchivoLog.h"
#include "core/log/EstatusLog.h"

namespace vx {

class TBitacoraConsola final : public Bitacora {
public:
    explicit TBitacoraConsola(std::ostream& salida, TArchivoLog archivo = TArchivoLog());

    void Log(const std::string& texto) override;
    // Stores the status message and hands it to the process-wide status callback.
    void Estatus(const std::string& mensaje, Color color) override;

    std::string NombreLog(const std::string& prefijo);
    TCntEstatus Estado() const;
    void setEstado(TCntEstatus estado);
    std::string Mensaje() const;

private:
    void escribeSalida(const std::string& linea);

    mutable std::mutex fCandado;
    std::ostream& fSalida;
    TArchivoLog fArchivo;
    TEstatusLog fEstatus;
};

}  // namespace vx
