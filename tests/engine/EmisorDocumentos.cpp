#include "engine/EmisorDocumentos.h"

#include <chrono>

#include "core/Texto.h"

namespace vx::pruebas {

using namespace std::chrono_literals;

Emisor::Emisor(MotorPrueba& m) : m_(m) {
    envia_.fThisLog = recibe_.fThisLog = &m.log;
    envia_.tiempos.recepcion = recibe_.tiempos.recepcion = 20s;
    hilo_ = std::thread([this] { atiende(); });
}

void Emisor::termina() {
    if (!hilo_.joinable()) return;
    recibe_.enviaStr("FIN");
    hilo_.join();
}

std::vector<std::vector<std::string>> Emisor::ordenes(const std::string& palabra) const {
    std::lock_guard l(candado_);
    std::vector<std::vector<std::string>> r;
    for (const auto& [p, prm] : ordenes_)
        if (p == palabra) r.push_back(prm);
    return r;
}

std::vector<long long> Emisor::marcas() const {
    std::vector<long long> r;
    for (const auto& prm : ordenes("MAX")) r.push_back(std::stoll(prm.at(2)));
    return r;
}

void Emisor::atiende() {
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
        if (palabra == "ENVIA" && prm.size() >= 3 && (prm[0] == "1005" || prm[0] == "1015")) enviaFamilia(prm);
        else if (palabra == "ENVIA") m_.sql->EnviaCatalogo(kSucursalPrueba, prm);
        else if (palabra == "DOCDET2") m_.sql->EnviaRDetalle(prm);
    }
    m_.sql->TRollback();
    m_.sql->eTsp = nullptr;
}

void Emisor::enviaFamilia(const std::vector<std::string>& prm) {
    long long id = 0;
    if (!esEntero(prm[2], id)) m_.sql->MarcaSegura();  // a new pass
    if (prm[0] == "1005") m_.sql->EnviaPV(kSucursalPrueba, static_cast<int>(id));
    else m_.sql->EnviaCC(kSucursalPrueba, static_cast<int>(id), &prm);
}

}  // namespace vx::pruebas
