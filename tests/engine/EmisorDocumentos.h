#pragma once
// The sending side of a document test, as head office or a branch gives it:
// one engine answers "ENVIA" of the document families (every pending change,
// or one document), "ENVIA" of catalogues and "DOCDET2" on a thread of its
// own over a real TCP pair, and records what the receiver said.
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/Texto.h"
#include "engine/MotorPrueba.h"
#include "link/Transport.h"

namespace vx::pruebas {

// The sending side's answers, as head office or a branch gives them.
class Emisor {
public:
    explicit Emisor(MotorPrueba& m) : m_(m) {
        envia_.fThisLog = recibe_.fThisLog = &m.log;
        envia_.tiempos.recepcion = recibe_.tiempos.recepcion = std::chrono::seconds(20);
        hilo_ = std::thread([this] { atiende(); });
    }
    ~Emisor() { termina(); }
    // Ends the conversation; what the receiver said is all recorded after.
    void termina() {
        if (!hilo_.joinable()) return;
        recibe_.enviaStr("FIN");
        hilo_.join();
    }
    TTransport& receptor() { return recibe_; }
    std::vector<std::vector<std::string>> ordenes(const std::string& palabra) const {
        std::lock_guard l(candado_);
        std::vector<std::vector<std::string>> r;
        for (const auto& [p, prm] : ordenes_)
            if (p == palabra) r.push_back(prm);
        return r;
    }
    std::vector<long long> marcas() const {
        std::vector<long long> r;
        for (const auto& prm : ordenes("MAX")) r.push_back(std::stoll(prm.at(2)));
        return r;
    }

private:
    void atiende() {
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
            long long id = 0;
            if (palabra == "ENVIA" && prm.size() >= 3 && (prm[0] == "1005" || prm[0] == "1014")) {
                if (!esEntero(prm[2], id)) m_.sql->MarcaSegura();  // a new pass
                if (prm[0] == "1005") m_.sql->EnviaPV(kSucursalPrueba, static_cast<int>(id));
                else m_.sql->EnviaVE(kSucursalPrueba, static_cast<int>(id));
            } else if (palabra == "ENVIA")
                m_.sql->EnviaCatalogo(kSucursalPrueba, prm);
            else if (palabra == "DOCDET2")
                m_.sql->EnviaRDetalle(prm);
        }
        m_.sql->TRollback();
        m_.sql->eTsp = nullptr;
    }

    MotorPrueba& m_;
    ParConexion par_;
    TTransport envia_{*par_.servidor}, recibe_{par_.cliente};
    std::thread hilo_;
    mutable std::mutex candado_;
    std::vector<std::pair<std::string, std::vector<std::string>>> ordenes_;
};

}  // namespace vx::pruebas
