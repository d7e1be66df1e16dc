#pragma once
// Sales documents (family 1014, DOCTOS_VE): invoices, returns, delivery
// notes and their returns, quotations and orders. What they send with their
// detail, and how the receive skeleton rebuilds them: the old copy and what
// it produced in inventory and receivables removed, lines, taxes, due dates,
// serial and customs breakdowns, free fields, fiscal data, payment forms and
// the links between sales documents (document and line level) and to the
// point-of-sale tickets they came from stored, the ERP's apply procedure run.
// A fiscally certified local document is never deleted nor overwritten by an
// uncertified version; a cancellation is applied.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/FamiliasServidas.h"
#include "engine/documentos/EnvioDocumentos.h"
#include "engine/documentos/FamiliaDocumentos.h"

namespace vx {

class TorbSQL;
class TRTabla;

// A sales kind's display name; `idIN` and `idCC` the internal codes of the
// inventory and receivables concepts its documents produce (empty: none).
std::string nombreVE(const std::string& tipo, std::string& idIN, std::string& idCC);

// What EnviaVE sends (the optional tables only when this database has them).
EnvioFamilia envioVE(TorbSQL& m);

class FamiliaVE final : public FamiliaDocumentos {
public:
    explicit FamiliaVE(TorbSQL& m) : m_(m) {}

    int idTabla() const override { return kIdVentas; }
    std::string tablaMaestra() const override { return "DOCTOS_VE"; }
    std::string llaveMaestra() const override { return "DOCTO_VE_ID"; }
    const TextosFamilia& textos() const override;
    std::vector<SubTablaRecibida> subtablas() const override;

    void prepara(RecepcionDocumentos& r) override;
    void identifica(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    bool elimina(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    void antesDelMaestro(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    void extrasEstatus(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    std::string tablasDetalle(const DocumentoRecibido&) const override { return {}; }
    bool reemplaza(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    void guardaDetalle(RecepcionDocumentos& r, DocumentoRecibido& d) override;

private:
    // A certified local copy stays as it is (the reason logged and sent to
    // the peer); `accion` ends the message.
    bool protegeTimbrado(DocumentoRecibido& d, const char* accion);
    bool reemplazo(RecepcionDocumentos& r, DocumentoRecibido& d, bool completo);
    bool quitaProducidos(RecepcionDocumentos& r, DocumentoRecibido& d);
    void quitaLigasVentas(RecepcionDocumentos& r, DocumentoRecibido& d);
    void guardaTablas(RecepcionDocumentos& r);
    void guardaMotivos(RecepcionDocumentos& r, int id);
    void guardaFiscales(RecepcionDocumentos& r, int id);
    void ligas(RecepcionDocumentos& r, int id);
    void ligasPartidas(RecepcionDocumentos& r, int id);
    void ligasPuntoDeVenta(RecepcionDocumentos& r, int id);
    void aplicaVE(RecepcionDocumentos& r, DocumentoRecibido& d);
    void reinsertaCreditos(RecepcionDocumentos& r, int id);
    int idDocumento(RecepcionDocumentos& r, const std::string& tipo, const std::string& folio);

    TorbSQL& m_;
    bool conMotivos_ = false;
    bool timbradoLocal_ = false;
    bool existiaLocal_ = false;  // the document was here before this change
    bool soloPartidas_ = false;  // an `X`: only the lines are replaced, nothing is applied again
};

}  // namespace vx
