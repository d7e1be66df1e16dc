#pragma once
// Head office's defence against replayed handshakes: a greeting must carry a
// time within the tolerance of the server's clock, and a token the server has
// not accepted within that window. A token is held from the greeting on, so
// two connections presenting it at once cannot both pass; it is released
// when the branch fails to prove its key, and forgotten once a greeting with
// it would be out of time anyway. Memory is bounded: when the table is full
// of live tokens new greetings are refused until some expire.
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

#include "link/Protocolo.h"

namespace vx::servidor {

class GuardiaSaludos {
public:
    using Reloj = std::function<std::chrono::system_clock::time_point()>;
    enum class Veredicto { Admitido, FueraDeHora, Repetido, Saturado };

    // Live tokens held at most (some 200 bytes each: about 20 MiB when full).
    static constexpr std::size_t kCapacidad = 100000;

    GuardiaSaludos(std::chrono::seconds tolerancia, std::size_t capacidad, Reloj reloj);

    // Checks the greeting and, when admitted, holds its token.
    Veredicto admite(const protocolo::Saludo& s);
    // Lets a held token go (its handshake failed).
    void libera(const std::string& ficha);

private:
    void olvidaVencidas(std::chrono::system_clock::time_point ahora);

    const std::chrono::seconds tolerancia_;
    const std::size_t capacidad_;
    const Reloj reloj_;
    std::mutex candado_;
    std::unordered_map<std::string, std::chrono::system_clock::time_point> fichas_;  // token -> when it expires
    std::multimap<std::chrono::system_clock::time_point, std::string> vencimientos_;
};

// Holds an admitted token for one handshake and lets it go unless confirmed.
class ReservaFicha {
public:
    ReservaFicha(GuardiaSaludos& guardia, std::string ficha) : guardia_(guardia), ficha_(std::move(ficha)) {}
    ~ReservaFicha() {
        if (!confirmada_) guardia_.libera(ficha_);
    }
    ReservaFicha(const ReservaFicha&) = delete;
    ReservaFicha& operator=(const ReservaFicha&) = delete;
    void confirma() { confirmada_ = true; }

private:
    GuardiaSaludos& guardia_;
    std::string ficha_;
    bool confirmada_ = false;
};

}  // namespace vx::servidor
