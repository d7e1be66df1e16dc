#pragma once
// The sending side of a document exchange between two engines over a real
// TCP pair, as head office or a branch gives it: on a thread of its own it
// answers "ENVIA" of a document family (every pending change, or one
// document a receiver asks for), "DOCDET2" and catalogue requests, and keeps
// what the receiver said ("MAX", "PING", "ERROR" ...).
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
    TTransport& receptor() { return recibe_; }
    std::vector<std::vector<std::string>> ordenes(const std::string& palabra) const;
    std::vector<long long> marcas() const;

private:
    void atiende();

    MotorPrueba& m_;
    ParConexion par_;
    TTransport envia_{*par_.servidor}, recibe_{par_.cliente};
    std::thread hilo_;
    mutable std::mutex candado_;
    std::vector<std::pair<std::string, std::vector<std::string>>> ordenes_;
};

// What a receiver did with one pass of a family's pending changes at the sender.
struct PasoDocumentos {
    std::vector<long long> marcas;
    std::size_t pings = 0;
    std::vector<std::vector<std::string>> detalles, errores;
};

// The sender's pending changes of document family `familia` (master table
// `tabla`), received and applied by the receiver's engine.
PasoDocumentos pasaDocumentos(MotorPrueba& emisor, MotorPrueba& receptor, int familia, const std::string& tabla);

}  // namespace vx::pruebas
