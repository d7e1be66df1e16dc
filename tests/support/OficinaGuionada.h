#pragma once
// A head office that holds the whole conversation by script, connection
// after connection, as a server that speaks every word the client may meet:
// between passes it sends the words of the families the client does not
// build yet; its table list offers families the client cannot apply; it asks
// for families the client does not send; in one pass the rows of a catalogue
// table carry a value that does not read. It checks each handshake proof and
// notes every answer that did not come (a stall) or came wrong.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/Socket.h"
#include "link/Transport.h"

namespace vx::pruebas {

// A word the head office sends between passes and the lines it expects back
// ("<FF>" is an empty dataset; "no" carries a parameter block).
struct PalabraServidor {
    std::string palabra;
    std::vector<std::string> parametros;
    std::vector<std::string> respuesta;
};

// The words of the families and phases the client answers empty for now,
// and "lee-config", which a usable branch answers "si" and its configuration.
const std::vector<PalabraServidor>& palabrasEntrePasadas();

// After "si": the rest of a branch's configuration answer (the settings and
// the replication tree, "folios", the six series lists); false when it did
// not come in that shape.
bool leeConfiguracion(TTransport& t);

class OficinaGuionada {
public:
    explicit OficinaGuionada(std::string password);
    // Stops listening and waits for the connection being served.
    ~OficinaGuionada();
    OficinaGuionada(const OficinaGuionada&) = delete;
    OficinaGuionada& operator=(const OficinaGuionada&) = delete;

    std::string puerto() const { return std::to_string(escucha_.puerto()); }
    // Passes that ended with "FIN", over every connection.
    int pasadas() const { return pasadas_; }
    int conexiones() const { return conexiones_; }
    // What went wrong (stalls, refused proofs, answers out of place).
    std::vector<std::string> fallas() const;
    // The client's "ERROR" texts, decoded.
    std::vector<std::string> errores() const;

    // The pass whose catalogue rows carry a value that does not read.
    static constexpr int kPasadaValorInvalido = 3;

private:
    void atiende();
    void conversa(TTransport& t);
    bool saludo(TTransport& t);
    void pasada(TTransport& t, int numero);
    void palabraEntrePasadas(TTransport& t, int numero);
    void enviaLista(TTransport& t);
    void recibeCatalogo(TTransport& t, int numero);
    void pideTablasDeLaSucursal(TTransport& t);
    // The client's next line, past "PING", "MSG" and "ERROR" (noted).
    std::string siguiente(TTransport& t);
    // The client's next line must be `palabra`; notes a failure when not.
    bool espera(TTransport& t, const std::string& palabra, const std::string& contexto);
    void falla(const std::string& texto);

    std::string password_;
    std::string sucursal_ = "0";
    ServidorTcp escucha_;
    std::atomic<int> pasadas_{0}, conexiones_{0};
    mutable std::mutex candado_;
    std::vector<std::string> fallas_, errores_;
    std::thread hilo_;
};

}  // namespace vx::pruebas
