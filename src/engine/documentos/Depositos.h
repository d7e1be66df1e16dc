#pragma once
// Receivables deposits (family 1018, DEPOSITOS_CC), identified by their bank
// account and exact creation time: the deposit with the receivables it
// holds ("DET": concept and folio of each), the receivables marked applied
// and, for an applied deposit, its bank movement generated again.
#include <string>
#include <vector>

#include "engine/FamiliasServidas.h"
#include "engine/documentos/EnvioDocumentos.h"
#include "engine/documentos/FamiliaSencilla.h"

namespace vx {

class TorbSQL;

EnvioFamilia envioDepositos();

class FamiliaDepositos final : public FamiliaSencilla {
public:
    explicit FamiliaDepositos(TorbSQL& m) : m_(m) {}

    int idTabla() const override { return kIdDepositos; }
    std::string tablaMaestra() const override { return "DEPOSITOS_CC"; }
    std::string llaveMaestra() const override { return "DEPOSITO_CC_ID"; }
    const TextosFamilia& textos() const override;
    std::vector<SubTablaRecibida> subtablas() const override { return {{"DET", 0}}; }

    void identifica(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    bool elimina(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    bool reemplaza(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    void guardaDetalle(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    std::size_t partidas(RecepcionDocumentos& r) override;
    double importe(const DocumentoRecibido& d) override { return numeroCampo(d, "IMPORTE"); }

private:
    // A deposited receivable: false (the deposit skipped) when it is not here.
    bool guardaLinea(RecepcionDocumentos& r, DocumentoRecibido& d, const std::string& concepto,
                     const std::string& folio, bool aplicado);
    void generaPolizas(RecepcionDocumentos& r, const DocumentoRecibido& d);

    TorbSQL& m_;
};

}  // namespace vx
