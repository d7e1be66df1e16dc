/*
 * Runs one engine as the sending side of a document conversation on its own thread, answering the
 * words another engine sends over a connected transport pair. The constructor points both ends'
 * logs at the engine's log, gives both a 20-second receive timeout and starts atiende. atiende
 * binds the engine to its end, reads word after word, records each with its parameters under the
 * mutex and dispatches the ones it serves. termina sends "FIN" from the receiver's end and joins,
 * and only after that do ordenes and marcas see the whole record. pasaFamilia runs that sequence
 * once with the engine's generic RecibeDocumentos.
 */
#include "engine/EmisorDocumentos.h"

#include <chrono>

#include "core/Texto.h"
#include "engine/FamiliasServidas.h"
#include "link/TablaMemoria.h"

namespace vx::pruebas {

using namespace std::chrono_literals;

EmisorDocumentos::EmisorDocumentos(MotorPrueba& m) : m_(m) {
    envia_.fThisLog = recibe_.fThisLog = &m.log;
    // The timeout bounds every read, so a side that stops talking fails the read instead of
    // hanging the test.
    envia_.tiempos.recepcion = recibe_.tiempos.recepcion = 20s;
    hilo_ = std::thread([this] { atiende(); });
}

void EmisorDocumentos::termina() {
    // Once joined, the thread is not joinable, so a second call, such as the destructor's after an
    // explicit one, does nothing.
    if (!hilo_.joinable()) return;
    recibe_.enviaStr("FIN");
    hilo_.join();
}

std::vector<std::vector<std::string>> EmisorDocumentos::ordenes(const std::string& palabra) const {
    std::lock_guard l(candado_);
    std::vector<std::vector<std::string>> r;
    for (const auto& [p, prm] : ordenes_)
        if (p == palabra) r.push_back(prm);
    return r;
}

std::vector<long long> EmisorDocumentos::marcas() const {
    std::vector<long long> r;
    // The third parameter of each "MAX" is the mark. at(2) throws if the receiver sent fewer than
    // three.
    for (const auto& prm : ordenes("MAX")) r.push_back(std::stoll(prm.at(2)));
    return r;
}

void EmisorDocumentos::atiende() {
    m_.sql->eTsp = &envia_;
    for (;;) {
        const std::string palabra = envia_.leeString();
        // An empty word also ends the loop; the tests take it as a closed or failed read.
        if (palabra.empty() || palabra == "FIN") break;
        // "PING" carries no parameter list, so reading one would take the next word's bytes.
        const auto prm = palabra == "PING" ? std::vector<std::string>{} : envia_.leeListaParams();
        {
            std::lock_guard l(candado_);
            ordenes_.push_back({palabra, prm});
        }
        // Recorded words other than these three are only recorded, with no answer.
        if (palabra == "ENVIA") envia(prm);
        else if (palabra == "DOCDET2") m_.sql->EnviaRDetalle(prm);
        else if (palabra == "TINV_CTO") m_.sql->EnviaCostosTomaInv(prm);
    }
    // Whatever the engine's transaction still holds is rolled back before the transport is
    // unbound.
    m_.sql->TRollback();
    m_.sql->eTsp = nullptr;
}

// A family's pending changes (a third parameter that is not a number: a
// new pass), one document by id, or catalogue rows.
void EmisorDocumentos::envia(const std::vector<std::string>& prm) {
    long long familia = 0, id = 0;
    // Fewer than three parameters, a non-numeric first one, or a family that is not a document
    // family all go to the catalogue path.
    if (prm.size() < 3 || !esEntero(prm[0], familia) || !esFamiliaDocumentos(familia)) {
        m_.sql->EnviaCatalogo(kSucursalPrueba, prm);
        return;
    }
    // A third parameter that is not a number starts a new pass from a fresh watermark, with id
    // left at 0.
    if (!esEntero(prm[2], id)) m_.sql->MarcaSegura();
    m_.sql->EnviaDocumentos(static_cast<int>(familia), kSucursalPrueba, static_cast<int>(id), &prm);
}

Pasada pasaFamilia(MotorPrueba& emisor, MotorPrueba& receptor, int familia, const std::string& tabla) {
    EmisorDocumentos e(emisor);
    TTransport& t = e.receptor();
    receptor.sql->eTsp = &t;
    std::vector<std::string> prm{std::to_string(familia), tabla, ""};
    t.enviaStr("ENVIA", prm);
    TablaMemoria maestro(tabla);
    t.recibeDataSet(maestro, true, false);
    receptor.sql->RecibeDocumentos(familia, kSucursalPrueba, maestro, true);
    e.termina();
    receptor.sql->eTsp = nullptr;
    // The braced values follow the field order of Pasada.
    return {e.marcas(),          e.ordenes("PING").size(), e.ordenes("DOCDET2"), e.ordenes("TINV_CTO"),
            e.ordenes("ERROR"), e.ordenes("ENVIA")};
}

}  // namespace vx::pruebas
