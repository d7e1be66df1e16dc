#pragma once
// Links between documents of different ERP modules (DOCTOS_ENTRE_SIS): a
// source document (PV, VE, CM, CC) and the document it produced in another
// module (IN, CC, BA).
#include <string>

namespace vx {

class TorbSQL;
class TablaMemoria;

class LigasModulos {
public:
    explicit LigasModulos(TorbSQL& m) : m_(m) {}

    // The one link of the source to the destination's module (and of the
    // destination from the source's module).
    void Guarda_DOCTOS_ENTRE_SIS(int idDest, int idFuente, const std::string& cveDest, const std::string& cveFte,
                                 const std::string& Tipo);
    // Links a payment document of `sistema` to the receivable it produced
    // (concepts 'D' and 'p', same folio).
    void LigaPVVE_CC(int ID, const std::string& folio, const std::string& sistema);
    // The reverse: a receivable to the point-of-sale payment of its folio.
    void LigaCC_PVVE(int ID, const std::string& folio, const std::string& sistema);

    // The links a document received (LIGENTRE rows: source module, source
    // kind, source folio, link kind) to the sources found here (points of
    // sale, sales, purchases; other modules are passed over). `folio` is
    // the document's own, used when a row carries none.
    void Procesa_LIGAS_ENTRE_SIS(int ID, const std::string& folio, TablaMemoria* mLigas, const std::string& sistema);

private:
    void guardaLiga(int idDest, const std::string& cveDest, const std::string& cveFte, int idFuente,
                    const std::string& tipo);
    TorbSQL& m_;
};

}  // namespace vx
