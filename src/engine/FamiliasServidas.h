#pragma once
// The tables this client serves: every catalogue table (ids 0 to
// esquema::kUltimoIdCatalogo; 0 is a request by key values) and the special
// families in kFamiliasServidas. Only these are offered in the send list and
// sent when the server asks; any other id gets an empty answer. A family
// joins the list when its sender and its apply are built.
#include <algorithm>
#include <array>
#include <string>

#include "schema/CatalogoTablas.h"

namespace vx {

inline constexpr std::array kFamiliasServidas{1004, 2000};

inline bool esIdCatalogo(long long id) { return id >= 0 && id <= esquema::kUltimoIdCatalogo; }

inline bool familiaServida(long long id) {
    return esIdCatalogo(id) || std::find(kFamiliasServidas.begin(), kFamiliasServidas.end(), id) !=
                                   kFamiliasServidas.end();
}

// The served families as a comma text of numbers, for a statement's "in (...)".
inline std::string textoFamiliasServidas() {
    std::string r;
    for (const int id : kFamiliasServidas) r += (r.empty() ? "" : ",") + std::to_string(id);
    return r;
}

}  // namespace vx
