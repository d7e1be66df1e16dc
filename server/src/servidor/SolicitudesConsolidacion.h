#pragma once
// Head office's consolidation requests (table 2003) waiting for each branch,
// in ORB_SYNC_CONFIG ('E', 2003, one row per request and branch, the part
// being the request's number): queued for every branch in the transaction
// that merges the group at head office, listed with the branch's queued
// configuration, sent as one dataset (mark = the request's number, the
// surviving article's name, the members one per line) and removed one by one
// as the branch reports each request done.
#include <cstdint>
#include <string>
#include <vector>

#include "db/fb/Conexion.h"
#include "link/TablaMemoria.h"

namespace vx::servidor {

class SolicitudesConsolidacion {
public:
    static constexpr int kTabla = 2003;

    explicit SolicitudesConsolidacion(fb::Database& db) : db_(db) {}

    // Queues the request for every branch in `t`; its number.
    static std::int64_t registra(fb::Transaction& t, const std::string& nombre, const std::vector<std::string>& miembros);

    // What waits for the branch, in request order. False when nothing does.
    bool pendientes(int sucursal, TablaMemoria& datos);
    // The branch merged (or had nothing to merge of) request `numero`.
    void aplicada(int sucursal, std::int64_t numero);

private:
    fb::Database& db_;
};

}  // namespace vx::servidor
