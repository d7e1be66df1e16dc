#pragma once
// Payables documents (family 1011, DOCTOS_CP), named by supplier, concept
// and folio: what they send with their detail, and how the receive skeleton
// rebuilds them: the old copy removed (unless live credits are applied to
// it), due dates, sub-movements, import rows that pay or are paid by other
// payables documents (a missing one asked for), their taxes, the links to
// the purchase that produced it, the bank movement and the supplier invoice.
#include <string>
#include <vector>

#include "engine/documentos/EnvioDocumentos.h"
#include "engine/documentos/FamiliaDocumentos.h"

namespace vx {

class TorbSQL;
class TablaMemoria;
class SaldoImportes;

// What EnviaCP sends: the import rows of one document, or for pending
// changes also the rows of other documents that pay it.
EnvioFamilia envioCP(TorbSQL& m, bool unDocumento);

class FamiliaCP final : public FamiliaDocumentos {
public:
    explicit FamiliaCP(TorbSQL& m) : m_(m) {}

    int idTabla() const override { return 1011; }
    std::string tablaMaestra() const override { return "DOCTOS_CP"; }
    std::string llaveMaestra() const override { return "DOCTO_CP_ID"; }
    const TextosFamilia& textos() const override;
    std::vector<SubTablaRecibida> subtablas() const override;

    void prepara(RecepcionDocumentos& r) override;
    void identifica(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    bool elimina(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    void antesDelMaestro(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    void extrasEstatus(RecepcionDocumentos&, DocumentoRecibido&) override {}
    std::string tablasDetalle(const DocumentoRecibido&) const override { return {}; }
    bool reemplaza(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    void guardaDetalle(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    std::size_t partidas(RecepcionDocumentos& r) override;
    double importe(const DocumentoRecibido& d) override;

private:
    void guardaImportes(RecepcionDocumentos& r, const DocumentoRecibido& d);
    // The local document named by the row's pair of columns from `columna`,
    // asked for by the sender's id when missing (`pedido`); 0 when there is none.
    int documentoDeFila(RecepcionDocumentos& r, std::size_t columna, bool& pedido);
    int pideDocumento(RecepcionDocumentos& r, const std::string& concepto, const std::string& folio);
    bool escribeImporte(RecepcionDocumentos& r, const DocumentoRecibido& d, SaldoImportes& saldo, int docId, int acrId);
    bool intentaImporte(RecepcionDocumentos& r, int docId, int acrId);
    void guardaLigasCompras(RecepcionDocumentos& r, int id);
    void rehaceMovimientoBancario(RecepcionDocumentos& r, int id);

    TorbSQL& m_;
    bool integBA_ = false;
    std::string proveedor_;
    double total_ = 0;  // charges less credits of the import rows
};

}  // namespace vx
