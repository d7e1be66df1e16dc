#include "engine/fusion/ContextoOrigen.h"

#include "db/fb/Sentencia.h"

namespace vx::fusion {

ContextoOrigen::ContextoOrigen(fb::Transaction& t, int origen) : db_(t.database()), anterior_(lee(t)) {
    fija(t, std::to_string(origen));
}

// The context belongs to the connection, not to a transaction: a short one
// of its own puts it back even when the caller's has failed or ended.
ContextoOrigen::~ContextoOrigen() {
    try {
        fb::Transaction t(db_, {"read", "read_committed", "rec_version"});
        fija(t, anterior_);
        t.commit();
    } catch (...) {
    }
}

std::optional<std::string> ContextoOrigen::lee(fb::Transaction& t) {
    fb::Statement q(t, "qLeeOrigen");
    q.setSQL("select rdb$get_context('USER_SESSION', 'orb_origen') from rdb$database");
    q.exec();
    if (q.field(0u).isNull()) return std::nullopt;
    return q.field(0u).asString();
}

void ContextoOrigen::fija(fb::Transaction& t, const std::optional<std::string>& valor) {
    fb::Statement q(t, "qFijaOrigen");
    q.setSQL("select rdb$set_context('USER_SESSION', 'orb_origen', cast(:v as varchar(20))) from rdb$database");
    if (valor) q.param("v").setString(*valor);
    q.exec();
}

}  // namespace vx::fusion
