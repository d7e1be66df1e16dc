#pragma once
// Modal messages of the program ("Aviso del sistema"). The desktop shell shows
// them in message boxes; without it they go to the process log.
#include <string>

#include "core/Bitacora.h"

namespace vx {

enum class IconoAviso { Informacion, Advertencia, Error, Pregunta };

class Avisos {
public:
    virtual ~Avisos() = default;
    virtual void muestra(const std::string& titulo, const std::string& texto, IconoAviso icono,
                         bool modalSistema) = 0;
};

// Where messages go; the default writes them to the process log.
void fijaAvisos(Avisos* avisos);
void muestraAviso(const std::string& titulo, const std::string& texto, IconoAviso icono,
                  bool modalSistema = false);

// The process log: the headless program's log file and standard output, or the
// desktop pane. Until one is set, lines go to standard error.
void fijaBitacoraProceso(Bitacora* bitacora);
Bitacora& bitacoraProceso();

}  // namespace vx
