/*
 * Turns a Firebird status vector into an Error exception that carries its message as UTF-8 lines
 * and every gds code the vector lists. It also hands out the process-wide master, util and
 * provider interfaces. Estado wraps a status object taken from the master: a caller passes it to
 * API calls and then calls verifica, which throws the built Error and resets the status so the
 * same Estado can be used again.
 */
#include "db/fb/Error.h"

#include <algorithm>

#include "core/Texto.h"
#include "db/fb/Api.h"

namespace vx::fb {
namespace {

// Walks the tagged items of the vector up to isc_arg_end and keeps only the values that follow
// isc_arg_gds. A cstring item takes two slots (length and pointer) and every other tag takes one.
// A null vector gives no codes.
std::vector<long> codigosDe(const intptr_t* v) {
    std::vector<long> codigos;
    if (!v) return codigos;
    while (*v != isc_arg_end) {
        const intptr_t tipo = *v++;
        switch (tipo) {
        case isc_arg_gds:
            codigos.push_back(static_cast<long>(*v++));
            break;
        case isc_arg_cstring:
            v += 2;  // length, pointer
            break;
        default:
            ++v;  // one argument: string, number, interpreted text, SQL state...
            break;
        }
    }
    return codigos;
}

}  // namespace

Error::Error(std::string mensaje, std::vector<long> codigos)
    : std::runtime_error(std::move(mensaje)), codigos_(std::move(codigos)) {}

bool Error::tiene(long c) const { return std::find(codigos_.begin(), codigos_.end(), c) != codigos_.end(); }

bool esBloqueo(const Error& e) {
    return e.tiene(codigo::kConflictoBloqueo) || e.tiene(codigo::kDeadlock) ||
           e.tiene(codigo::kConflictoActualizacion) || e.tiene(codigo::kTransaccionConcurrente);
}

Error Error::deEstado(const Firebird::IStatus* estado) {
    char texto[4096];
    // The errors are formatted from a fresh status object that holds a copy of them and is
    // disposed right after, so the caller's const status is left as it was.
    auto* copia = maestro()->getStatus();
    copia->setErrors(estado->getErrors());
    const unsigned n = utilidades()->formatStatus(texto, sizeof texto - 1, copia);
    copia->dispose();
    // n can be larger than the buffer when the text was cut, so the terminator is clamped to the
    // byte that the size passed to formatStatus kept free.
    texto[std::min<unsigned>(n, sizeof texto - 1)] = '\0';
    // The library writes one line per status item, each after the first
    // beginning with "-"; the program reads them as lines joined by CR LF.
    std::string mensaje;
    for (const auto& linea : divideLineas(latin1AUtf8(texto))) {
        if (!mensaje.empty()) mensaje += "\r\n";
        mensaje += empiezaCon(linea, "-") ? linea.substr(1) : linea;
    }
    return Error(std::move(mensaje), codigosDe(estado->getErrors()));
}

// Each of these three interfaces is fetched once, on the first call (a function-local static), and
// then shared by the whole process.
Firebird::IMaster* maestro() {
    static Firebird::IMaster* m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil* utilidades() {
    static Firebird::IUtil* u = maestro()->getUtilInterface();
    return u;
}

Firebird::IProvider* proveedor() {
    static Firebird::IProvider* p = maestro()->getDispatcher();
    return p;
}

Estado::Estado() : estado_(maestro()->getStatus()), envoltura_(estado_) {}
Estado::~Estado() { estado_->dispose(); }

bool Estado::fallo() const { return (envoltura_.getState() & Firebird::IStatus::STATE_ERRORS) != 0; }

void Estado::verifica() {
    if (!fallo()) return;
    Error e = Error::deEstado(&envoltura_);
    // The status is reset before throwing, so an Estado used again after a caught error starts
    // clean.
    envoltura_.init();
    throw e;
}

}  // namespace vx::fb
