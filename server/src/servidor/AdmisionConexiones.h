#pragma once
// Who the server serves: connections that have not logged in yet are counted
// apart from branch sessions and per remote address, so idle or hostile
// sockets can never take the slots of real branches; an address that failed
// to log in waits its turn (FrenoIntentos). Every refusal has a text the
// branch logs, and counters the tests and the benchmark read.
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "servidor/FrenoIntentos.h"

namespace vx::servidor {

struct ContadoresServidor {
    std::atomic<int> ocupado{0};          // refused: every pre-login or session slot taken
    std::atomic<int> porDireccion{0};     // refused: too many pre-login connections from one address
    std::atomic<int> frenadas{0};         // refused: the address is waiting after failed logins
    std::atomic<int> plazosVencidos{0};   // closed: greeting and announcement took too long
    std::atomic<int> limitesExcedidos{0}; // closed: a peer went over a size or count cap
    std::atomic<int> loginsFallidos{0};
    std::atomic<int> hilosFallidos{0};    // refused: the session's thread could not be created
    std::atomic<int> sesionesDuplicadas{0};  // refused: the branch has a session already (any process)
};

class AdmisionConexiones {
public:
    struct Limites {
        int sesiones = 64;     // branches logged in at once
        int previas = 16;      // connections not logged in yet
        int porDireccion = 4;  // of those, from one remote address
    };
    AdmisionConexiones(Limites limites, FrenoIntentos& freno, ContadoresServidor& contadores);

    // Counts a new connection as not logged in; otherwise the text to answer.
    std::optional<std::string> admite(const std::string& direccion);
    // The connection logged in: it moves to the branch sessions; otherwise
    // (every session slot taken) the text to answer, and it stays counted
    // as not logged in until `sale`.
    std::optional<std::string> entra(const std::string& direccion);
    void sale(const std::string& direccion, bool enSesion);
    // A login from the address failed (it waits before its next try), or succeeded.
    void falloLogin(const std::string& direccion);
    void exitoLogin(const std::string& direccion);
    ContadoresServidor& contadores() { return contadores_; }
    // The address of "host:port" (IPv6 hosts keep their colons).
    static std::string direccion(const std::string& remota);
    int previas();
    int sesiones();

    static constexpr const char* kOcupado =
        "El servidor Vexlor está ocupado; la sucursal se conectará en su siguiente intento.";
    static constexpr const char* kPorDireccion =
        "El servidor Vexlor rechazó la conexión: hay demasiadas conexiones sin identificar desde esta dirección.";

private:
    Limites limites_;
    FrenoIntentos& freno_;
    ContadoresServidor& contadores_;
    std::mutex candado_;
    std::map<std::string, int> previasPorDireccion_;
    int previas_ = 0;
    int sesiones_ = 0;
};

}  // namespace vx::servidor
