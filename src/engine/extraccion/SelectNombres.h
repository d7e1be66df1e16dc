#pragma once
// Name translation: a reference column does not travel as an id (ids differ
// between databases) but as the referenced row's unique-key values, columns
// C_1, C_2 ... A key column of the referenced table that is itself a
// reference is followed into its own table, with the same counter.
#include <string>
#include <string_view>
#include <vector>

#include "engine/metadatos/Metadatos.h"

namespace vx {

class TorbSQL;

class SelectNombres {
public:
    // The statement is built for `tabla`, whose rows carry the alias `alias`.
    SelectNombres(TorbSQL& motor, std::string tabla, std::string alias);

    struct Nombres {
        std::vector<std::string> columnas;  // "expression NAME_n", for the column list
        std::vector<std::string> valores;   // the expressions alone, for key conditions
    };
    // The names of reference `ref` whose value is the expression `origen`,
    // as columns `nombre`_1, _2 ...; each join (nested ones too) begins with
    // `union` ("  left join " or "  join ").
    Nombres traduce(const Referencia& ref, const std::string& origen, const std::string& nombre,
                    std::string_view union_);
    // The joins added so far, in order.
    const std::vector<std::string>& uniones() const { return uniones_; }

private:
    void traduceEn(const Referencia& ref, const std::string& origen, const std::string& nombre,
                   std::string_view union_, int& n, Nombres& nombres);
    std::string valorNombre(const std::string& tablaRef, const std::string& aliasRef, const std::string& columna) const;

    TorbSQL& motor_;
    std::string tabla_, alias_;
    std::vector<std::string> uniones_;
    std::vector<std::string> cadena_;  // tables being followed, against reference cycles
};

}  // namespace vx
