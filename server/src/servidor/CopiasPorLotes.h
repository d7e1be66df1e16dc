#pragma once
// Where each branch's complete copies stand when head office sends them in
// batches. A batch covers the rows from a primary-key value on, in key order;
// the next one starts where it stopped only once the branch has applied it,
// so a batch the branch lost is simply sent again. Shared by every session
// of the server (a branch reconnects for each batch); a restart begins the
// copies again, which only repeats rows the branch already holds.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace vx::servidor {

class CopiasPorLotes {
public:
    // The key value the next batch of the table starts at; none: the start.
    std::optional<std::int64_t> desde(int sucursal, int tabla) const;
    // A batch was sent; `siguiente` is the key value of the first row left
    // out (none: the batch ended the table).
    void enviado(int sucursal, int tabla, std::optional<std::int64_t> siguiente);
    // The branch applied the last batch sent: true when rows remain (the
    // copy goes on from there), false when the copy is complete.
    bool aplicado(int sucursal, int tabla);

private:
    struct Avance {
        std::optional<std::int64_t> desde, siguiente;
    };
    mutable std::mutex candado_;
    std::map<std::pair<int, int>, Avance> avances_;
};

}  // namespace vx::servidor
