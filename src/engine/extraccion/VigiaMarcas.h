#pragma once
// The time-based watermark of the change queue, for databases without the
// registry of commits in progress (see MarcaCompromisos). Marks are drawn from a
// generator inside the committing transaction, so a transaction still
// finishing its commit can hold a mark below one already visible. A generator
// value read `intervalo` ago is below every mark still being committed, as
// long as no commit takes longer than that: up to it, nothing can still
// appear.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>

namespace vx {

class VigiaMarcas {
public:
    using Reloj = std::function<std::chrono::steady_clock::time_point()>;
    using Espera = std::function<void(std::chrono::milliseconds)>;

    // Default clock and sleep when not given.
    explicit VigiaMarcas(std::chrono::milliseconds intervalo, Reloj reloj = {}, Espera espera = {});

    // A wait never lasts longer than this without `latido` (the link's
    // keep-alive) in between.
    static constexpr std::chrono::milliseconds kTramoMaximo{30000};

    // Records `lee()` (the generator's value now) and returns the newest
    // recorded value at least `intervalo` old. When none is that old yet it
    // waits until the oldest is, calling `latido` at least every
    // `kTramoMaximo`, and returns that one.
    std::int64_t marca(const std::function<std::int64_t()>& lee, const std::function<void()>& latido = {});
    std::chrono::milliseconds intervalo() const { return intervalo_; }

private:
    void espera(std::chrono::milliseconds total, const std::function<void()>& latido);

    struct Lectura {
        std::chrono::steady_clock::time_point cuando;
        std::int64_t valor;
    };
    std::chrono::milliseconds intervalo_;
    Reloj reloj_;
    Espera espera_;
    std::deque<Lectura> lecturas_;
};

}  // namespace vx
