#include "engine/extraccion/SelectNombres.h"

#include <algorithm>

#include "db/Util.h"
#include "engine/TorbSQL.h"

namespace vx {

SelectNombres::SelectNombres(TorbSQL& motor, std::string tabla, std::string alias)
    : motor_(motor), tabla_(std::move(tabla)), alias_(std::move(alias)) {}

SelectNombres::Nombres SelectNombres::traduce(const Referencia& ref, const std::string& origen,
                                              const std::string& nombre, std::string_view union_) {
    Nombres nombres;
    int n = 1;
    traduceEn(ref, origen, nombre, union_, n, nombres);
    return nombres;
}

void SelectNombres::traduceEn(const Referencia& ref, const std::string& origen, const std::string& nombre,
                              std::string_view union_, int& n, Nombres& nombres) {
    const std::string r = motor_.getAlias(ref.tabla, false);
    uniones_.push_back(std::string(union_) + citaIdentificador(ref.tabla) + " " + r + " on " + r + "." +
                       citaIdentificador(ref.destino) + "=" + origen);
    cadena_.push_back(ref.tabla);
    const auto refs = motor_.get_FK(ref.tabla);
    for (const auto& k : motor_.get_UQ(ref.tabla)) {
        // A key column that refers further is followed, unless that would
        // come back to a table already being followed.
        const auto sub = std::find_if(refs.begin(), refs.end(),
                                      [&](const Referencia& x) { return x.campo == k && x.traducible(); });
        if (esColumnaId(k) && sub != refs.end()) {
            if (std::find(cadena_.begin(), cadena_.end(), sub->tabla) == cadena_.end())
                traduceEn(*sub, r + "." + citaIdentificador(k), nombre, union_, n, nombres);
            continue;
        }
        // Any other key column, an id that refers to nothing included, goes
        // as its value: the referenced row's key lookup compares it.
        const std::string valor = valorNombre(ref.tabla, r, k);
        nombres.columnas.push_back(valor + " " + citaIdentificador(nombre + "_" + std::to_string(n++)));
        nombres.valores.push_back(valor);
    }
    cadena_.pop_back();
}

// A bank account named by a receivables document may be only in the bank
// movement the document generated.
std::string SelectNombres::valorNombre(const std::string& tablaRef, const std::string& aliasRef,
                                       const std::string& columna) const {
    const std::string valor = aliasRef + "." + citaIdentificador(columna);
    if (tablaRef != "CUENTAS_BANCARIAS" || tabla_ != "DOCTOS_CC") return valor;
    return "coalesce(" + valor + ",(select cb.nombre from get_movban_docto_cc(" + alias_ +
           ".docto_cc_id,'N') gm join doctos_ba bn on bn.docto_ba_id=gm.docto_ba_id join cuentas_bancarias cb on "
           "cb.cuenta_ban_id=bn.cuenta_ban_id))";
}

}  // namespace vx
