#include "engine/EmisorDocumentos.h"

#include <chrono>

#include "core/Texto.h"
#include "engine/FamiliasServidas.h"

namespace vx::pruebas {

using namespace std::chrono_literals;

EmisorDocumentos::EmisorDocumentos(MotorPrueba& m) : m_(m) {
    envia_.fThisLog = recibe_.fThisLog = &m.log;
    envia_.tiempos.recepcion = recibe_.tiempos.recepcion = 20s;
    hilo_ = std::thread([this] { atiende(); });
}

void EmisorDocumentos::termina() {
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
    for (const auto& prm : ordenes("MAX")) r.push_back(std::stoll(prm.at(2)));
    return r;
}

void EmisorDocumentos::atiende() {
    m_.sql->eTsp = &envia_;
    for (;;) {
        const std::string palabra = envia_.leeString();
        if (palabra.empty() || palabra == "FIN") break;
        if (palabra == "PING") {
            std::lock_guard l(candado_);
            ordenes_.push_back({palabra, {}});
            continue;
        }
        const auto prm = envia_.leeListaParams();
        {
            std::lock_guard l(candado_);
            ordenes_.push_back({palabra, prm});
        }
        long long familia = 0, id = 0;
        if (palabra == "ENVIA" && prm.size() >= 3 && esEntero(prm[0], familia) && esFamiliaDocumentos(familia)) {
            if (!esEntero(prm[2], id)) m_.sql->MarcaSegura();  // a new pass
            m_.sql->EnviaDocumentos(static_cast<int>(familia), kSucursalPrueba, static_cast<int>(id));
        } else if (palabra == "ENVIA") {
            m_.sql->EnviaCatalogo(kSucursalPrueba, prm);
        } else if (palabra == "DOCDET2") {
            m_.sql->EnviaRDetalle(prm);
        }
    }
    m_.sql->TRollback();
    m_.sql->eTsp = nullptr;
}

PasoDocumentos pasaDocumentos(MotorPrueba& a, MotorPrueba& b, int familia, const std::string& tabla) {
    EmisorDocumentos emisor(a);
    TTransport& t = emisor.receptor();
    b.sql->eTsp = &t;
    std::vector<std::string> prm{std::to_string(familia), tabla, ""};
    t.enviaStr("ENVIA", prm);
    TablaMemoria maestro(tabla);
    t.recibeDataSet(maestro, true, false);
    b.sql->RecibeDocumentos(familia, kSucursalPrueba, maestro, true);
    emisor.termina();
    b.sql->eTsp = nullptr;
    return {emisor.marcas(), emisor.ordenes("PING").size(), emisor.ordenes("DOCDET2"), emisor.ordenes("ERROR")};
}

}  // namespace vx::pruebas
