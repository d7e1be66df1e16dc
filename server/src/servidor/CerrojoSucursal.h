#pragma once
// One session per branch at a time, held in head office's database: the
// session locks its branch's row of ORB_SYNC_SESIONES with a transaction that
// lives as long as the session, on a connection of its own (the engine may
// recycle the session's connection between rows). Every server process on
// the same database sees the lock, and the lock goes with the connection, so
// a process that dies frees its branches at once.
#include <memory>
#include <string>
#include <vector>

#include "db/fb/Conexion.h"

namespace vx::servidor {

class CerrojoSucursal {
public:
    // `base` is head office's database and `parametros` its connection lines.
    CerrojoSucursal(std::string base, std::vector<std::string> parametros);
    ~CerrojoSucursal();
    CerrojoSucursal(const CerrojoSucursal&) = delete;
    CerrojoSucursal& operator=(const CerrojoSucursal&) = delete;

    // Takes the branch's lock, recording `servidor` (who holds it) for when
    // it is let go; false when another session holds it. Throws fb::Error
    // when the database refuses otherwise.
    bool toma(int sucursal, const std::string& servidor);
    // Lets the lock go (also when the object goes).
    void suelta() noexcept;
    bool tomado() const { return transaccion_ != nullptr; }

private:
    void aseguraFila(int sucursal);

    fb::Database db_;
    std::unique_ptr<fb::Transaction> transaccion_;
};

}  // namespace vx::servidor
