#pragma once
// The removal of a payables document before it is replaced or deleted, or
// because the purchase that produced it is: refused while live credits are
// applied to it or other data refer to it. Inside the document's
// transaction; a refusal logs its reason and undoes only what it did.
#include <string>

namespace vx {

class TorbSQL;

class EliminacionesCP {
public:
    explicit EliminacionesCP(TorbSQL& m) : m_(m) {}

    // The document's import rows and, with `todo`, the document itself.
    bool EliminaCP(int ID, bool todo);
    // The document of the supplier (by name) and of the concept with that
    // internal code and that folio; true when there is none.
    bool elimina_docto_cp_interno(const std::string& idInterno, const std::string& proveedor, const std::string& folio);

private:
    bool conCreditos(int ID);
    TorbSQL& m_;
};

}  // namespace vx
