#pragma once
// What receivables and payables share while writing a document's import
// rows: the running total (charges add, credits subtract) with its summary
// lines, and the handling of a credit the ERP refuses because it exceeds
// the balance of the charge it pays (EX_SALDO_CARGO_EXCEDIDO): one more try
// once the charge's rows are here, then the refusal logged with the amount
// and the balance, ignored or failing the document by the module's setting.
#include <functional>
#include <string>

namespace vx {

class RecepcionDocumentos;
class TablaMemoria;
class TorbSQL;

// The import table of a module and its fixed texts.
struct TablaImportes {
    const char* tabla;
    const char* documento;   // the column of the document a row belongs to
    const char* acreditado;  // the column of the document it pays
    const char* seIgnora;    // the line that says a refusal was let pass
};
inline constexpr TablaImportes kImportesCC{"importes_doctos_cc", "docto_cc_id", "docto_cc_acr_id", "      <> Se ignora."};
inline constexpr TablaImportes kImportesCP{"importes_doctos_cp", "docto_cp_id", "docto_cp_acr_id", "      <> Se ignora"};

// A number of an import row (0 when absent or null).
double numeroImporte(TablaMemoria& t, const char* campo);
// The net amount of an import row: amount + tax - withheld taxes - discount.
double netoImporte(TablaMemoria& t);

class SaldoImportes {
public:
    SaldoImportes(RecepcionDocumentos& r, const TablaImportes& t, bool omitirExcedidos);

    // The row's net amount into the running total and the charges or credits sum.
    void suma(TablaMemoria& fila);
    // "+ Cargos" and "- Créditos", each when above zero.
    void resumen() const;
    static void sinDetalle(TorbSQL& m);
    double total() const { return total_; }

    static bool excedido(const std::string& error);
    // Whether a refused credit is worth one more try: at once when the
    // charge `acrId` has import rows here, else after `pideCargo` brought it
    // (it returns the charge's local id, 0 when it did not come).
    bool reintenta(int& acrId, const std::function<int()>& pideCargo);
    // Logs the refusal of `fila`, which pays `pagado` (empty: the document's
    // own row); true when the setting lets the document go on.
    bool rechaza(TablaMemoria& fila, const std::string& pagado, const std::string& documento, int acrId);

private:
    bool tieneImportes(int id);
    double saldoCargo(int acrId);

    RecepcionDocumentos& r_;
    TorbSQL& m_;
    const TablaImportes& t_;
    bool omitir_;
    double cargos_ = 0, creditos_ = 0, total_ = 0;
};

}  // namespace vx
