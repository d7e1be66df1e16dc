// The store of named received tables: the document families receive a master
// with several detail tables, saving and restoring sessions around nested
// requests.
#include "core/Texto.h"
#include "link/Transport.h"

namespace vx {

TRTabla& TTransport::RCreaTabla(const std::string& nombre) {
    RTablas.push_back(std::make_unique<TRTabla>(nombre));
    return *RTablas.back();
}

// The next line that is not a keep-alive.
std::string TTransport::leeNoPing() {
    std::string linea = leeString();
    for (int n = 1; linea == "PING" && fConectado; ++n) {
        if (n > limites.pingsSeguidos) {
            excede(std::to_string(n) + " PING seguidos");
            return {};
        }
        linea = leeString();
    }
    return linea;
}

void TTransport::RTablasRecibe() {
    for (auto& t : RTablas)
        if (t->Sesion == 0 && t->activa()) t->cierra();
    // Stray lines before the first table are passed over; "<fin>" alone is a
    // whole answer with no table (reading past it would wait on a peer that
    // has nothing more to say).
    std::string linea;
    for (int otras = 0; fConectado;) {
        linea = leeString();
        if (!fConectado || linea == "<go>" || linea == "<fin>") break;
        if (linea != "PING" && ++otras > 6) break;
    }
    while (linea == "<go>" && fConectado) {
        const std::string nombre = leeNoPing();
        TRTabla* destino = nullptr;
        for (auto& t : RTablas)
            if (t->Sesion == 0 && t->Nombre() == nombre) destino = t.get();
        if (destino) {
            recibeDataSet(*destino, destino->tag == 0, destino->tag == 2);
            destino->setNombre(destino->Nombre() + "__" + std::to_string(ttCount));
            ++ttCount;
        } else {
            TablaMemoria descartada(nombre);
            recibeDataSet(descartada, true, false);
        }
        linea = leeNoPing();
    }
}

void TTransport::RTablasRecibeDinamico() {
    RTablasDynClear();
    std::string linea = leeString();
    while (linea == "<go>" && fConectado) {
        const std::string nombre = leeString();
        RTablasDyn.push_back(std::make_unique<TablaMemoria>(nombre));
        recibeDataSet(*RTablasDyn.back(), true, false);
        linea = leeString();
    }
}

std::int32_t TTransport::RTablasGuardaSesion() {
    ++ttCount;
    for (auto& t : RTablas) {
        if (t->Sesion != 0) continue;
        t->Sesion = ttCount;
        t->fijaNombre(t->Nombre() + "__" + std::to_string(ttCount));
    }
    return ttCount;
}

void TTransport::RTablasRestaura(std::int32_t sesion) {
    RTablasClear(false);
    for (auto& t : RTablas) {
        if (t->Sesion != sesion) continue;
        t->Sesion = 0;
        const std::string& n = t->Nombre();
        t->fijaNombre(n.substr(0, n.find("__")));
    }
}

void TTransport::RTablasClear(bool todas) {
    for (auto i = RTablas.size(); i-- > 0;)
        if (todas || RTablas[i]->Sesion == 0) RTablas.erase(RTablas.begin() + static_cast<std::ptrdiff_t>(i));
    if (todas) RTablas.clear();
}

void TTransport::RTablasDynClear() { RTablasDyn.clear(); }

}  // namespace vx
