#pragma once
// The sending side of a document conversation, as head office or a branch
// gives it, on a thread of its own over a real TCP pair: the engine of `m`
// answers "ENVIA" (a document family's pending changes, one document by id,
// or catalogue rows), "DOCDET2" and "TINV_CTO", and records every word the
// receiver said, until "FIN".
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/MotorPrueba.h"
#include "link/Transport.h"

namespace vx::pruebas {

class EmisorDocumentos {
public:
    explicit EmisorDocumentos(MotorPrueba& m);
    ~EmisorDocumentos() { termina(); }
    EmisorDocumentos(const EmisorDocumentos&) = delete;
    EmisorDocumentos& operator=(const EmisorDocumentos&) = delete;

    // Ends the conversation; what the receiver said is all recorded after.
    void termina();
    // The receiver's end of the link.
    TTransport& receptor() { return recibe_; }
    // The parameters of every word `palabra` the receiver said, in order.
    std::vector<std::vector<std::string>> ordenes(const std::string& palabra) const;
    // The marks the receiver reported ("MAX").
    std::vector<long long> marcas() const;

private:
    void atiende();
    void envia(const std::vector<std::string>& prm);

    MotorPrueba& m_;
    ParConexion par_;
    TTransport envia_{*par_.servidor}, recibe_{par_.cliente};
    std::thread hilo_;
    mutable std::mutex candado_;
    std::vector<std::pair<std::string, std::vector<std::string>>> ordenes_;
};

// The sender's pending changes of a document family, received and applied
// by `receptor` with marks reported; what the receiver said.
struct Pasada {
    std::vector<long long> marcas;
    std::size_t pings = 0;
    std::vector<std::vector<std::string>> detalles, costos, errores;
    std::vector<std::vector<std::string>> envios;  // every "ENVIA", the pass's own first
};
Pasada pasaFamilia(MotorPrueba& emisor, MotorPrueba& receptor, int familia, const std::string& tabla);

}  // namespace vx::pruebas
