/*
 * Keeps the running balance of a document's import rows and handles a credit the ERP refuses
 * because it exceeds the balance of the charge it pays. Each row goes through suma, which signs
 * its net amount by TIPO_IMPTE, and resumen logs the two sums afterwards. On a refusal, excedido
 * recognises the error text. reintenta then checks the charge's rows with tieneImportes or asks
 * for the charge. rechaza logs the amount against either the running total or the charge's balance
 * from saldoCargo.
 */
#include "engine/documentos/SaldoImportes.h"

#include "engine/TorbSQL.h"
#include "engine/documentos/Consultas.h"
#include "engine/documentos/RecepcionDocumentos.h"
#include "link/RComps.h"

namespace vx {
namespace {

std::string s(const char* texto) { return texto; }

}  // namespace

double numeroImporte(TablaMemoria& t, const char* campo) {
    const int i = t.indiceCampo(campo);
    if (i < 0) return 0;
    const CampoMemoria c = t.campo(static_cast<std::size_t>(i));
    return c.isNull() ? 0 : c.asDouble();
}

double netoImporte(TablaMemoria& t) {
    // Example: IMPORTE 100, IMPUESTO 16, IVA_RETENIDO 10.67, ISR_RETENIDO 10 and DSCTO_PPAG 5 give
    // 100 + 16 - 10.67 - 10 - 5 = 90.33.
    return numeroImporte(t, "IMPORTE") + numeroImporte(t, "IMPUESTO") - numeroImporte(t, "IVA_RETENIDO") - numeroImporte(t, "ISR_RETENIDO") -
           numeroImporte(t, "DSCTO_PPAG");
}

SaldoImportes::SaldoImportes(RecepcionDocumentos& r, const TablaImportes& t, bool omitirExcedidos)
    : r_(r), m_(r.motor()), t_(t), omitir_(omitirExcedidos) {}

void SaldoImportes::suma(TablaMemoria& fila) {
    const double neto = netoImporte(fila);
    // Any TIPO_IMPTE other than "C" counts as a credit. Example: a charge of 116 and then a credit
    // of 50 leave total 66, cargos 116 and creditos 50.
    const bool cargo = textoCampo(fila, "TIPO_IMPTE") == "C";
    total_ += cargo ? neto : -neto;
    (cargo ? cargos_ : creditos_) += neto;
}

void SaldoImportes::resumen() const {
    if (cargos_ > 0) m_.Log("    + Cargos: " + importeTexto(cargos_));
    if (creditos_ > 0) m_.Log("  - Créditos: " + importeTexto(creditos_));
}

void SaldoImportes::sinDetalle(TorbSQL& m) { m.Log("  <> Sin detalle de importes."); }

bool SaldoImportes::excedido(const std::string& error) {
    return error.find("EX_SALDO_CARGO_EXCEDIDO") != std::string::npos;
}

// When the charge already has rows, acrId is left as it is; otherwise it is overwritten with what
// pideCargo returns, so the caller retries with that id.
bool SaldoImportes::reintenta(int& acrId, const std::function<int()>& pideCargo) {
    if (tieneImportes(acrId)) return true;
    acrId = pideCargo();
    return acrId > 0;
}

bool SaldoImportes::rechaza(TablaMemoria& fila, const std::string& pagado, const std::string& documento, int acrId) {
    // What the ERP compares with the balance: the discount counts as paid.
    const double aplicar = numeroImporte(fila, "IMPORTE") + numeroImporte(fila, "IMPUESTO") + numeroImporte(fila, "DSCTO_PPAG") -
                           numeroImporte(fila, "IVA_RETENIDO") - numeroImporte(fila, "ISR_RETENIDO");
    const std::string cifras = "\r\n         Importe a aplicar: " + importeTexto(aplicar) + " Saldo del cargo: ";
    // With `pagado` empty the row is the document's own and the balance shown is this object's
    // running total; otherwise the charge's balance is read from the database.
    m_.Log(pagado.empty() ? "      <> El importe de [" + documento + "] excede al saldo de [" + documento + "]" + cifras +
                                importeTexto(total_)
                          : "      <> El importe del crédito excede al saldo de [" + pagado + "]" + cifras +
                                importeTexto(saldoCargo(acrId)));
    // The return value is the setting itself, so true means the refusal is logged and the document
    // goes on.
    if (omitir_) m_.Log(t_.seIgnora);
    return omitir_;
}

bool SaldoImportes::tieneImportes(int id) {
    fb::Statement& q = r_.sentencia({"select first 1 " + s(t_.documento), "from " + s(t_.tabla),
                                     "where " + s(t_.documento) + "=:id"});
    q.param("id").setInt(id);
    return primerId(q) > 0;
}

double SaldoImportes::saldoCargo(int acrId) {
    fb::Statement& q = r_.sentencia(
        {"select sum(case when tipo_impte='C' then IMPORTE + IMPUESTO - IVA_RETENIDO - ISR_RETENIDO",
         "  when tipo_impte='R' then -IMPORTE - IMPUESTO + IVA_RETENIDO + ISR_RETENIDO end)", "from " + s(t_.tabla),
         "where " + s(t_.acreditado) + "=:id", "  and cancelado='N'"});
    q.param("id").setInt(acrId);
    q.exec();
    // No row or a null sum (no matching rows) gives a balance of 0.
    const double saldo = q.eof() || q.field(0u).isNull() ? 0 : q.field(0u).asDouble();
    q.close();
    return saldo;
}

}  // namespace vx
