#pragma once
// The deletion operations a family runs before it rebuilds or cancels a
// document: inventory and receivables documents (by id, or by internal
// concept code and folio) and what a point-of-sale or sales document
// produced in other modules. They work inside the document's transaction;
// a refusal logs its reason, undoes only what the operation itself did
// (a savepoint) and returns false.
#include <string>

namespace vx {

class TorbSQL;
struct CreditoCC;
namespace fb {
class Statement;
}

class Eliminaciones {
public:
    explicit Eliminaciones(TorbSQL& m) : m_(m) {}

    // An inventory document; `nDel` the rows deleted. Refused when a
    // transfer was made from it or other data refer to it.
    bool EliminaIN(int ID, std::string naturaleza, int& nDel);
    // The inventory document of the concept with that internal code and
    // that folio (padded to 9); true when there is none.
    bool elimina_docto_in_interno(const std::string& idInterno, const std::string& folio);
    // A receivables document and its import rows. With `copiarCreditos`
    // the credits that pay it are kept (mImpCC) for ReInsertaImpDocCC,
    // otherwise live credits refuse it; `ignorarCv` leaves out credits of
    // folios beginning "cv" or "XC". `texto` names the action in messages.
    bool EliminaCC(int ID, bool Completo, bool copiarCreditos, bool ignorarCv, const std::string& texto);
    bool elimina_docto_cc_interno(const std::string& idInterno, const std::string& folio);
    // What a point-of-sale or sales document produced in inventory and
    // receivables; false when receivables credits applied to it refuse it.
    bool EliminaDocsLigasVentas(int ID, const std::string& sistema, const std::string& folio,
                                const std::string& idIN, const std::string& idCC);
    // The kept credits pay `acrID` (below 0: the charge they paid), with
    // their tax lines; a credit whose row the document itself brought
    // (listaCCIds) is not written twice.
    void ReInsertaImpDocCC(int acrID, bool descartaCv);
    // Why a receivables document may not be deleted (bank integration
    // on): a deposit, an advance with usages, a reconciled bank movement,
    // one with an accounting voucher. Empty when it may; an unreconciled
    // bank movement without voucher is deleted then.
    std::string Doctos_cc_exceptions(int idDocto, int idConcepto, const std::string& naturaleza);

private:
    bool quitaCC(int ID, bool Completo, bool copiarCreditos, bool ignorarCv, const std::string& texto);
    void guardaCreditos(int ID, bool ignorarCv);
    void guardaImpuestos(CreditoCC& c);
    bool reinserta(fb::Statement& ins, const CreditoCC& c, int acrID);
    std::string movimientoConPoliza(int idDocto);
    int creditosVivos(int ID, bool ignorarCv);
    TorbSQL& m_;
};

}  // namespace vx
