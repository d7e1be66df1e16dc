#pragma once
// Receivables documents (family 1015, DOCTOS_CC): charges and credits of
// the accounts-receivable module, named by concept and folio. What they
// send with their detail, and how the receive skeleton rebuilds them: the
// old copy removed through EliminaCC (the credits other branches applied
// to a charge kept and put back), due dates, import rows resolved by the
// business identity of the documents they pay, their tax lines,
// sub-movements, fiscal data, payment forms and the deposit that held it.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/documentos/CreditosCC.h"
#include "engine/documentos/EnvioDocumentos.h"
#include "engine/documentos/FamiliaDocumentos.h"

namespace vx {

class TorbSQL;

// What EnviaCC sends (the optional tables only when this database has them).
EnvioFamilia envioCC(TorbSQL& m);

// EnviaCC: the pending receivables (`ID` < 1) or the document `ID`; a
// request of kind "DETZ" (parameters 3 to 5: kind, concept, folio) sends
// the charge with every credit that pays it.
void enviaCC(TorbSQL& m, int iSucursal, int ID, const std::vector<std::string>* Prm);

// Whether a folio holds lower-case letters: an internal document of the ERP.
bool folioInterno(const std::string& folio);

class FamiliaCC final : public FamiliaDocumentos {
public:
    explicit FamiliaCC(TorbSQL& m) : m_(m) {}

    int idTabla() const override { return 1015; }
    std::string tablaMaestra() const override { return "DOCTOS_CC"; }
    std::string llaveMaestra() const override { return "DOCTO_CC_ID"; }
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
    std::size_t partidas(RecepcionDocumentos& r) override;
    double importe(const DocumentoRecibido&) override { return importe_; }
    // A charge rebuilt at the sender's request ("Z") asks for its credits.
    void trasConfirmar(RecepcionDocumentos& r, DocumentoRecibido& d) override;

private:
    // Lower-case folios: skipped, or given a new folio when requested.
    bool documentoInterno(RecepcionDocumentos& r, DocumentoRecibido& d);
    bool esCredito(const DocumentoRecibido& d) const;
    bool noTieneImportes(int id);
    // What a nested request would overwrite of the asking document.
    struct EstadoDocumento {
        std::vector<CreditoCC> creditos;
        std::set<std::string> llaves;
        int deposito = 0;
        double importe = 0;
        int depositoAnterior = 0;
        bool timbrado = false;
        bool maestroNuevo = false;
    };
    void restaura(EstadoDocumento& e);
    // Asks the sender for a receivables document, once in the engine's life.
    bool solicita(RecepcionDocumentos& r, std::int64_t remoto, const std::string& descripcion,
                  const std::string& tipo = {});
    // A pending document made final under a new folio: the copies under
    // its old and its new name go; false when one of them must stay.
    bool cambiaFolioPendiente(RecepcionDocumentos& r, DocumentoRecibido& d);
    void guardaMotivos(RecepcionDocumentos& r, int id);
    bool guardaSubMovimientos(RecepcionDocumentos& r, int id);
    void guardaFiscalesYFormas(RecepcionDocumentos& r, DocumentoRecibido& d);
    bool sinImpuestosDeImportes(int id);
    void descartaImpuestosSinImporte(RecepcionDocumentos& r);
    void redeposita(int id);

    TorbSQL& m_;
    bool integracionBancos_ = false, conMotivos_ = false, timbrado_ = false, conEstatusAnterior_ = false;
    bool conCreditos_ = false;  // a charge received as "Z"
    int anidado_ = 0;  // requests in progress (their internal documents get a folio)
    double importe_ = 0;
    int depositoAnterior_ = 0;
    // The master row of the document in hand was inserted by this receive:
    // there is no old copy to remove nor a master row to write again.
    bool maestroNuevo_ = false;
};

}  // namespace vx
