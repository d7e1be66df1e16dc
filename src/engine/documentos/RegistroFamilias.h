#pragma once
// The document families by id: how each sends its pending changes (or one
// document) and how it receives a batch of master rows. The worker and head
// office dispatch every family of kFamiliasDocumentos through this table, so
// a family is wired by one entry here.
#include <string>
#include <vector>

namespace vx {

class TorbSQL;
class TablaMemoria;

struct FamiliaRegistrada {
    int id;
    // `documento` < 1: every pending change; otherwise that one document.
    void (*envia)(TorbSQL& m, int sucursal, int documento);
    // Each document one transaction; with `registraMax` the mark of each
    // committed document is reported ("MAX" with the family's id).
    void (*recibe)(TorbSQL& m, int sucursal, TablaMemoria& maestros, bool registraMax);
    // A family whose request carries more than the document (its kind):
    // sends with the request's parameters instead of `envia`.
    void (*enviaPedido)(TorbSQL& m, int sucursal, int documento, const std::vector<std::string>& prm) = nullptr;
};

// nullptr when `id` is not a registered document family.
const FamiliaRegistrada* familiaRegistrada(long long id);

}  // namespace vx
