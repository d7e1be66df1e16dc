#pragma once
// TRTabla: an in-memory table addressed by name, the unit of the transport's
// store of received tables. Sesion is 0 for the current tables and the number
// of a saved session otherwise.
#include <string>

#include "link/TablaMemoria.h"

namespace vx {

class TRTabla : public TablaMemoria {
public:
    explicit TRTabla(std::string nombre) { fijaNombre(std::move(nombre)); }

    // The name by which the sender addresses the table; setting it also sets
    // the table's own name.
    const std::string& Nombre() const { return nombreEnvio_; }
    void fijaNombre(std::string n) {
        nombreEnvio_ = n;
        setNombre(std::move(n));
    }
    int Sesion = 0;

private:
    std::string nombreEnvio_;
};

}  // namespace vx
