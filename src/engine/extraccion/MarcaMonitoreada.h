#pragma once
// The watermark of the change queue from the monitoring tables. Every
// transaction that numbers queue rows at commit first shows, in its context
// variable "VX_MARCA_DESDE", the generator's value before its first mark. A
// generator value read before the monitoring snapshot is safe up to the
// lowest such value of a commit still in progress: every lower mark belongs
// to a commit that has finished (or failed, leaving a gap). No waiting, and no
// commit is too slow for it.
//
// Only a connection that sees every attachment's monitoring data can use it
// (SYSDBA, the database owner, the role RDB$ADMIN); others fall back to the
// time interval of `VigiaMarcas`.
#include <cstdint>
#include <optional>

namespace vx {

namespace fb {
class Database;
}

class MarcaMonitoreada {
public:
    // The safe watermark read on `db` in a read transaction of its own (the
    // monitoring snapshot lives as long as its transaction), or nothing when
    // the connection cannot see the other attachments.
    static std::optional<std::int64_t> lee(fb::Database& db);
};

}  // namespace vx
