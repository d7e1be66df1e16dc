#include "engine/extraccion/MarcaMonitoreada.h"

#include <algorithm>
#include <string>
#include <vector>

#include "db/fb/Conexion.h"
#include "db/fb/Sentencia.h"

namespace vx {

namespace {

// Whether the connection sees every attachment's monitoring data.
constexpr const char* kVeTodasLasConexiones =
    "select iif(current_user = 'SYSDBA' or current_user = trim(mon$owner) or current_role = 'RDB$ADMIN', 1, 0)"
    " from mon$database";

// The lowest value shown by a commit still numbering its rows. A variable
// left by a commit retaining (the transaction lives on with it) is recognised
// by the rows that commit numbered above it, already visible.
constexpr const char* kCompromisosEnCurso =
    "select min(cast(c.mon$variable_value as bigint)) from mon$context_variables c"
    " where c.mon$variable_name = 'VX_MARCA_DESDE' and c.mon$transaction_id is not null"
    "   and not exists (select 1 from orb_sync_id s where s.trans_id = c.mon$transaction_id"
    "                   and s.vexlor_orden > cast(c.mon$variable_value as bigint))";

const std::vector<std::string> kLectura = {"read", "read_committed", "rec_version"};

bool veTodasLasConexiones(fb::Database& db) {
    fb::Transaction t(db, kLectura);
    fb::Statement q(t);
    q.setSQL(kVeTodasLasConexiones);
    q.exec();
    return q.field(0u).asInt() == 1;
}

std::int64_t leeGenerador(fb::Transaction& t) {
    fb::Statement q(t);
    q.setSQL("select gen_id(gen_vx_sync_orden, 0) from rdb$database");
    q.exec();
    return q.field(0u).asInt64();
}

}  // namespace

std::optional<std::int64_t> MarcaMonitoreada::lee(fb::Database& db) {
    if (!veTodasLasConexiones(db)) return std::nullopt;
    // A transaction of its own: its monitoring snapshot is taken at its first
    // monitoring read, after the generator's value, and so shows every commit
    // that could have drawn a mark up to it.
    fb::Transaction lectura(db, kLectura);
    const std::int64_t generador = leeGenerador(lectura);
    fb::Statement q(lectura);
    q.setSQL(kCompromisosEnCurso);
    q.exec();
    return q.field(0u).isNull() ? generador : std::min(generador, q.field(0u).asInt64());
}

}  // namespace vx
