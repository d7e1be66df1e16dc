#include "ApoyoFuzz.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace vx::fuzz {

Entrada entrada(std::string_view bytes) {
    static ServidorTcp& escucha = *[] {
        auto* s = new ServidorTcp;  // lives for the whole fuzzing run
        s->escucha("127.0.0.1", "0");
        return s;
    }();
    SocketTcp remitente;
    if (!remitente.conecta("127.0.0.1", std::to_string(escucha.puerto()))) throw std::runtime_error("conecta");
    Entrada e;
    e.lado = escucha.acepta(std::chrono::seconds(10));
    if (!e.lado) throw std::runtime_error("acepta");
    // A writer thread: the input may be larger than the socket buffers.
    std::thread escritor([&] {
        try {
            remitente.envia(bytes);
        } catch (const std::exception&) {
        }
        remitente.cierra();
    });
    e.transporte = std::make_unique<TTransport>(*e.lado);
    e.transporte->tiempos.recepcion = std::chrono::milliseconds(2000);
    escritor.join();
    return e;
}

}  // namespace vx::fuzz
