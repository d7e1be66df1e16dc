#pragma once
// A family whose documents have no status-only changes, no company
// preferences and no step before the master row (deposits, cash-register
// movements): those steps do nothing, every sub-table is asked for.
#include <string>
#include <vector>

#include "engine/documentos/FamiliaDocumentos.h"

namespace vx {

class FamiliaSencilla : public FamiliaDocumentos {
public:
    void prepara(RecepcionDocumentos&) override {}
    void antesDelMaestro(RecepcionDocumentos&, DocumentoRecibido&) override {}
    void extrasEstatus(RecepcionDocumentos&, DocumentoRecibido&) override {}
    std::string tablasDetalle(const DocumentoRecibido&) const override { return {}; }

protected:
    // A number of the master row (0 when absent or null).
    static double numeroCampo(const DocumentoRecibido& d, const std::string& campo);
    // Runs a delete of the local copy's rows (its one parameter :id takes
    // the local id); nothing when there is no local copy. Always true.
    static bool borraLocal(RecepcionDocumentos& r, const DocumentoRecibido& d, const std::vector<std::string>& sql);
};

}  // namespace vx
