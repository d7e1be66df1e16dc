/*
 * Decides, without touching the database, how a received transfer copy is stored. tipoLocal turns
 * the sender's type into this side's, estatusAGuardar then gives the status to keep against the
 * local one, and tipoDocumento gives the document type by the local type. textoEstatus gives each
 * status code's log text.
 */
#include "engine/traspasos/EstadosTraspaso.h"

#include <algorithm>
#include <map>

namespace vx::traspasos {
namespace {

bool esLocal(int sucursal, const std::vector<int>& locales) {
    return std::find(locales.begin(), locales.end(), sucursal) != locales.end();
}

bool entre(const std::string& estatus, std::initializer_list<const char*> codigos) {
    return std::any_of(codigos.begin(), codigos.end(), [&](const char* c) { return estatus == c; });
}

}  // namespace

// E.g. received "S" with destino 5 and locales {5} gives "E".
std::string tipoLocal(const std::string& tipoRecibido, int origen, int destino, const std::vector<int>& locales) {
    if (tipoRecibido == "S" && esLocal(destino, locales)) return "E";
    if (tipoRecibido == "E" && esLocal(origen, locales)) return "S";
    return tipoRecibido;
}

// Trace: received "E" on an entering transfer becomes "P", since only "F", "A" and "B" stand; with
// local "F" the result is "F".
std::string estatusAGuardar(const std::string& recibido, const std::string& tipo, const std::string& local) {
    std::string e = recibido;
    // A cancellation ("C") is always kept as received, apart from the local-status checks below.
    if (e != "C") {
        if (tipo == "E" && !entre(e, {"F", "A", "B"})) e = "P";
        else if (tipo == "S" && !entre(e, {"E", "F", "A", "B"})) e = "P";
    }
    // Settled here: an older copy arriving late does not undo it; nor does a
    // copy still pending at the other end take back a transfer sent from here.
    if (entre(local, {"F", "A", "B", "C"}) && entre(e, {"P", "E"})) return local;
    // A leaving transfer already "E" here is not taken back by a received "P", e.g. recibido "P",
    // local "E" gives "E".
    if (tipo == "S" && local == "E" && e == "P") return local;
    return e;
}

// "CM" and "CR" give "CM" only on an entering transfer; any other code gives an empty type.
std::string tipoDocumento(const std::string& recibido, const std::string& tipo) {
    if (recibido == "VEF" || recibido == "REM") return "CM";
    if (recibido == "CMR" || recibido == "CMC") return "VEF";
    if (tipo == "E" && (recibido == "CM" || recibido == "CR")) return "CM";
    return {};
}

// Built once, on the first call.
std::string textoEstatus(const std::string& estatus) {
    static const std::map<std::string, std::string> kTextos = {
        {"P", "Pendiente / Por recibir"}, {"E", "Enviado"}, {"F", "Confirmado"},
        {"C", "Cancelado"}, {"A", "Inconsistente abierto"}, {"B", "Inconsistente cerrado"}};
    const auto it = kTextos.find(estatus);
    return it == kTextos.end() ? std::string() : it->second;
}

}  // namespace vx::traspasos
