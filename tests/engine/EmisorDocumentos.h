#pragma once
// The sending side of a document pass, as head office or a branch gives it:
// an engine on a thread answering "ENVIA" of a document family (every
// pending change, or one document by id), catalogue requests and "DOCDET2"
// over a real TCP pair, recording what the receiver said.
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/MotorPrueba.h"
#include "link/Transport.h"
#include "support/Enlace.h"

namespace vx::pruebas {

class Emisor {
public:
    explicit Emisor(MotorPrueba& m);
    ~Emisor() { termina(); }
    Emisor(const Emisor&) = delete;
    Emisor& operator=(const Emisor&) = delete;
    // Ends the conversation; what the receiver said is all recorded after.
    void termina();
    TTransport& receptor() { return recibe_; }
    std::vector<std::vector<std::string>> ordenes(const std::string& palabra) const;
    // The marks the receiver reported ("MAX").
    std::vector<long long> marcas() const;

private:
    void atiende();
    void enviaFamilia(const std::vector<std::string>& prm);

    MotorPrueba& m_;
    ParConexion par_;
    TTransport envia_{*par_.servidor}, recibe_{par_.cliente};
    std::thread hilo_;
    mutable std::mutex candado_;
    std::vector<std::pair<std::string, std::vector<std::string>>> ordenes_;
};

}  // namespace vx::pruebas
