#pragma once
// Purchase documents (family 1009, DOCTOS_CM: orders, receptions, purchases,
// returns): what they send with their detail, and how the receive skeleton
// rebuilds them: the old copy and the payables and inventory documents it
// produced removed (unless payments or a later purchase depend on it), lines,
// taxes, supplier invoice, attachments and links stored, the ERP's apply
// procedure run on the apply thread.
#include <string>
#include <vector>

#include "engine/documentos/EnvioDocumentos.h"
#include "engine/documentos/FamiliaDocumentos.h"

namespace vx {

class TorbSQL;
class TablaMemoria;

// "Compra: ", "Recepción: " ... of a purchase kind ("[k]: " when unknown).
std::string nombreTipoCM(const std::string& tipo);
// The display name of a purchase: kind, folio and the supplier's folio.
std::string nombreCM(const std::string& tipo, const std::string& folio, const std::string& folioProveedor);

// What EnviaCM sends (the optional tables only when this database has them).
EnvioFamilia envioCM(TorbSQL& m);

class FamiliaCM final : public FamiliaDocumentos {
public:
    explicit FamiliaCM(TorbSQL& m) : m_(m) {}

    int idTabla() const override { return 1009; }
    std::string tablaMaestra() const override { return "DOCTOS_CM"; }
    std::string llaveMaestra() const override { return "DOCTO_CM_ID"; }
    const TextosFamilia& textos() const override;
    std::vector<SubTablaRecibida> subtablas() const override;

    void prepara(RecepcionDocumentos& r) override;
    void identifica(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    bool conservaCopia(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    bool elimina(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    void antesDelMaestro(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    void extrasEstatus(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    std::string tablasDetalle(const DocumentoRecibido&) const override { return {}; }
    bool reemplaza(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    void guardaDetalle(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    std::size_t partidas(RecepcionDocumentos& r) override;
    double importe(const DocumentoRecibido& d) override;

private:
    bool reemplazo(RecepcionDocumentos& r, const DocumentoRecibido& d, bool completo);
    bool conCreditosAplicados(RecepcionDocumentos& r, int id);
    bool convertidaEnCompra(RecepcionDocumentos& r, int id);
    bool quitaProducidos(RecepcionDocumentos& r, int id);
    void guardaTablas(RecepcionDocumentos& r, int id);
    void guardaComprobante(RecepcionDocumentos& r, int id);
    void pideLigadas(RecepcionDocumentos& r);
    void guardaLigas(RecepcionDocumentos& r, int id);
    void guardaLigasPartidas(RecepcionDocumentos& r, int id);
    void guardaLigasModulos(RecepcionDocumentos& r, int id);
    void aplicaCM(RecepcionDocumentos& r, DocumentoRecibido& d);
    void generaInventario(RecepcionDocumentos& r, const DocumentoRecibido& d);

    TorbSQL& m_;
    bool integIN_ = false;
    std::string metodoCosteo_ = "P";
    bool conImpuestosDet_ = false;
};

}  // namespace vx
