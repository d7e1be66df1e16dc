/*
 * Console logger. Log, holding fCandado, prints each stamped line to the given stream and appends
 * it to the daily file kept by TArchivoLog. A write failure is printed to the stream as a stamped
 * Error I/O line. The same lock guards file naming and the status held in fEstatus.
 */
#include "core/log/BitacoraConsola.h"

#include <ostream>

namespace vx {

TBitacoraConsola::TBitacoraConsola(std::ostream& salida, TArchivoLog archivo)
    : fSalida(salida), fArchivo(std::move(archivo)) {}

void TBitacoraConsola::Log(const std::string& texto) {
    std::lock_guard l(fCandado);
    escribeSalida(fArchivo.lineaArchivo(texto));
    // lineaArchivo only formats, so the error line goes to the stream and never into the file that
    // just failed.
    if (const auto error = fArchivo.escribe(texto)) escribeSalida(fArchivo.lineaArchivo("Error I/O: " + *error));
}

void TBitacoraConsola::escribeSalida(const std::string& linea) {
    fSalida << linea << std::endl;
}

void TBitacoraConsola::Estatus(const std::string& mensaje, Color color) {
    {
        std::lock_guard l(fCandado);
        fEstatus.setMsgColor(color);
        fEstatus.guardaMensaje(mensaje);
    }
    // Called after the lock is released, so fCandado is not held while notificaEstatus runs.
    notificaEstatus(mensaje, color);
}

std::string TBitacoraConsola::NombreLog(const std::string& prefijo) {
    std::lock_guard l(fCandado);
    return fArchivo.NombreLog(prefijo);
}

TCntEstatus TBitacoraConsola::Estado() const {
    std::lock_guard l(fCandado);
    return fEstatus.Estado();
}

void TBitacoraConsola::setEstado(TCntEstatus estado) {
    std::lock_guard l(fCandado);
    fEstatus.setEstado(estado);
}

std::string TBitacoraConsola::Mensaje() const {
    std::lock_guard l(fCandado);
    return fEstatus.Mensaje();
}

}  // namespace vx
