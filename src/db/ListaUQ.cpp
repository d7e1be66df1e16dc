/*
 * Backs TListaUQ with a std::map whose transparent comparator lets getUQ search by string_view.
 */
#include "db/ListaUQ.h"

#include "core/Texto.h"

namespace vx {

bool TListaUQ::MenorSinMayusculas::operator()(std::string_view a, std::string_view b) const {
    // Compares upper-cased copies, so 'Ventas' and 'VENTAS' are one key.
    return mayusculas(a) < mayusculas(b);
}

// On an existing key only the statement is replaced; the key keeps its first spelling.
void TListaUQ::addUQ(const std::string& tabla, fb::Statement* Query, bool) { Lista_.insert_or_assign(tabla, Query); }

fb::Statement* TListaUQ::getUQ(std::string_view tabla) const {
    const auto it = Lista_.find(tabla);
    return it == Lista_.end() ? nullptr : it->second;
}

}  // namespace vx
