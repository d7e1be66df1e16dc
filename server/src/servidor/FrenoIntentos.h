#pragma once
// Slows down password guessing: every failed login from an address doubles
// the time that address must wait before its next connection is served (from
// `base` up to `tope`); a good login forgets the address. The table keeps at
// most `maxDirecciones` addresses, dropping the one whose wait ends first.
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace vx::servidor {

struct AjustesFreno {
    std::chrono::milliseconds base{1000};
    std::chrono::milliseconds tope{60000};
    std::size_t maxDirecciones = 4096;
};

class FrenoIntentos {
public:
    using Reloj = std::chrono::steady_clock;
    using Ajustes = AjustesFreno;
    explicit FrenoIntentos(Ajustes ajustes = {}, std::function<Reloj::time_point()> ahora = Reloj::now);

    void fallo(const std::string& direccion);
    void exito(const std::string& direccion);
    // What the address still has to wait (zero when nothing).
    std::chrono::milliseconds espera(const std::string& direccion);
    std::size_t direcciones();

private:
    struct Registro {
        int fallos = 0;
        Reloj::time_point hasta;
    };
    void descartaUna();

    Ajustes ajustes_;
    std::function<Reloj::time_point()> ahora_;
    std::mutex candado_;
    std::map<std::string, Registro> registros_;
};

}  // namespace vx::servidor
