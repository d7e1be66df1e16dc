#pragma once
// The watermark of the change queue from the commits in progress. The commit
// trigger registers every commit that numbers queue rows, before its first
// mark, in VX_COMMITS_EN_CURSO (visible at once) with the generator's value
// it numbers from, and in VX_COMMITS_HECHOS inside the commit itself. A
// generator value read before the registry is safe up to the lowest value of
// a commit still in progress: every lower mark belongs to a commit that has
// finished (or failed, leaving a gap). Whether a registered commit is still
// in progress is asked of its VX_COMMITS_HECHOS row: a reader that does not
// skip uncommitted versions meets a conflict while the commit runs, the row
// once it succeeded, nothing once it failed. Rows of ended commits are
// deleted as they are found. No waiting, no monitoring rights, and no commit
// is too slow for it.
//
// A database without the registry (an older structure) falls back to the
// time interval of `VigiaMarcas`.
#include <cstdint>
#include <optional>

namespace vx {

namespace fb {
class Database;
}

class MarcaCompromisos {
public:
    // The safe watermark read on `db` in transactions of its own, or nothing
    // when the database has no registry of commits.
    static std::optional<std::int64_t> lee(fb::Database& db);
};

}  // namespace vx
