#include "core/log/RegistroLog.h"

#include "core/Texto.h"

namespace vx {

TRegistroLog::TRegistroLog(SuperficieLog& superficie, TArchivoLog archivo)
    : fSuperficie(superficie), fArchivo(std::move(archivo)) {}

void TRegistroLog::Log(std::string_view texto) {
    if (FEscribiendo) return;
    FEscribiendo = true;
    struct Libera {
        bool& guardia;
        ~Libera() { guardia = false; }
    } libera{FEscribiendo};

    muestraTexto(texto);
    if (const auto error = fArchivo.escribe(texto)) muestraTexto("Error I/O: " + *error);
}

void TRegistroLog::muestraTexto(std::string_view texto) {
    struct Repintado {
        SuperficieLog& s;
        explicit Repintado(SuperficieLog& superficie) : s(superficie) { s.comienza(); }
        ~Repintado() { s.termina(); }
    } repintado{fSuperficie};
    // A surface that shows 500 lines also holds the open line after the last
    // line end, so it counts as holding more than 500.
    if (fSuperficie.lineas() >= kMaxLineas) fSuperficie.limpia();
    if (texto.empty()) {
        fSuperficie.muestra({});
    } else {
        for (const auto& linea : divideLineas(texto)) fSuperficie.muestra(tramosDeLinea(linea));
    }
}

}  // namespace vx
