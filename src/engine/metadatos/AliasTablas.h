#pragma once
// The aliases tables receive in generated statements (the engine's mAlias).
// A table may hold several, one per join, so it can be joined more than once
// in a statement.
#include <map>
#include <string>

namespace vx {

class AliasTablas {
public:
    // With `reusar`, the first alias recorded for the table, when there is
    // one. Otherwise a new one: the table name's first letter, then that
    // letter followed by 2, 3 ... 989; after 989 the letter is doubled ("AA")
    // and the count starts again. Names that do not begin with a letter use
    // "X", so an alias is always a plain identifier.
    std::string obten(const std::string& tabla, bool reusar);
    void vacia();
    std::size_t size() const { return total_; }

private:
    std::map<std::string, std::string> primero_;  // table -> its first alias
    std::map<std::string, int> usados_;           // base -> candidates taken
    std::size_t total_ = 0;
};

}  // namespace vx
