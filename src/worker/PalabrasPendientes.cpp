#include "worker/PalabrasPendientes.h"

#include <algorithm>
#include <array>

#include "link/Transport.h"

namespace vx {
namespace {

struct Pendiente {
    const char* palabra;
    // The lines of the empty answer: "<FF>" is an empty dataset, "<fin>" ends
    // a list of detail tables; none when the server waits for nothing.
    std::vector<const char*> respuesta;
};

const std::array<Pendiente, 4>& pendientes() {
    static const std::array<Pendiente, 4> p{{
        {"TRSP", {"<FF>", "<FF>", "<FF>"}},  // a transfer's detail: three datasets
        {"CUADRA_CxC", {}},
        {"TRMAX", {}},
        {"REQMAX", {}},
    }};
    return p;
}

const Pendiente* busca(const std::string& palabra) {
    const auto& p = pendientes();
    const auto it = std::find_if(p.begin(), p.end(), [&](const Pendiente& x) { return palabra == x.palabra; });
    return it == p.end() ? nullptr : &*it;
}

}  // namespace

bool PalabrasPendientes::esPendiente(const std::string& palabra) { return busca(palabra) != nullptr; }

void PalabrasPendientes::responde(const std::string& palabra, TTransport& transporte) {
    const Pendiente* p = busca(palabra);
    if (!p) return;
    // Marks of a family that is not built are not recorded: its changes must
    // all travel once it is.
    transporte.Log("  <> El servidor pidió \"" + palabra + "\", que este cliente aún no atiende; se ignora.");
    for (const char* linea : p->respuesta) transporte.enviaStr(linea);
}

}  // namespace vx
