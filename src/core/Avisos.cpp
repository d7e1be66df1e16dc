/*
 * Routes messages and log lines to objects installed at run time. They are held as non-owning
 * atomic pointers and must outlive their use. With none installed, messages become log lines and
 * log lines go to standard error.
 */
#include "core/Avisos.h"

#include <atomic>
#include <iostream>
#include <mutex>

namespace vx {
namespace {

class BitacoraError final : public Bitacora {
public:
    void Log(const std::string& texto) override {
        std::lock_guard l(candado_);
        std::cerr << texto << '\n';
    }
    void Estatus(const std::string&, Color) override {}

private:
    std::mutex candado_;
};

std::atomic<Avisos*> gAvisos{nullptr};
std::atomic<Bitacora*> gBitacora{nullptr};

}  // namespace

void fijaAvisos(Avisos* avisos) { gAvisos = avisos; }

void muestraAviso(const std::string& titulo, const std::string& texto, IconoAviso icono, bool modalSistema) {
    if (Avisos* a = gAvisos.load()) {
        a->muestra(titulo, texto, icono, modalSistema);
        return;
    }
    // Errors get a mark so they stand out in plain log text.
    const char* marca = icono == IconoAviso::Error ? "<> " : "";
    bitacoraProceso().Log(std::string(marca) + titulo + ": " + texto);
}

void fijaBitacoraProceso(Bitacora* bitacora) { gBitacora = bitacora; }

Bitacora& bitacoraProceso() {
    // Built on first use. Its mutex keeps lines from several threads from interleaving, and status
    // messages are dropped.
    static BitacoraError porOmision;
    Bitacora* b = gBitacora.load();
    return b ? *b : porOmision;
}

}  // namespace vx
