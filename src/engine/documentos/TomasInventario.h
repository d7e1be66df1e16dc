#pragma once
// Physical counts (family 1013, DOCTOS_INVFIS): what they send, and how the
// receive skeleton replaces a count and its lines. A count that arrives
// marked to be applied here ("R") is applied here: its adjustment
// documents (an entry for what the count found above the stock, an exit
// for the rest) are made from this database's stock with the costs the
// origin used ("TINV_CTO"), once: a count applied here is never changed
// again by what arrives for it.
#include <map>
#include <string>
#include <vector>

#include "engine/documentos/EnvioDocumentos.h"
#include "engine/documentos/FamiliaDocumentos.h"

namespace vx {

class TorbSQL;

// What EnviaIN_fis sends.
EnvioFamilia envioINFis(TorbSQL& m);

// The answer to "TINV_CTO": the articles, units and unit costs of the
// count's entry lines, then those of its exit lines (two datasets).
void EnviaCostosTomaInv(TorbSQL& m, int ID);

// Links a count's lines to the lines of its adjustment documents (an id
// of 0 or less leaves that side alone).
void AplicaLigasInvFisDet(TorbSQL& m, int invfisId, int ient, int isal);

// The inventory concept of that internal code with its next folio, which
// it takes: `sigFolio` the folio to use. Throws when the concept is missing
// or has no automatic folios.
int ConceptoIN_interno(TorbSQL& m, const std::string& idInterno, std::string& sigFolio);

class FamiliaINFis final : public FamiliaDocumentos {
public:
    explicit FamiliaINFis(TorbSQL& m) : m_(m) {}

    int idTabla() const override { return 1013; }
    std::string tablaMaestra() const override { return "DOCTOS_INVFIS"; }
    std::string llaveMaestra() const override { return "DOCTO_INVFIS_ID"; }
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
    double importe(const DocumentoRecibido&) override { return 0; }

private:
    // The adjustment documents of the count being applied here.
    struct Ajuste {
        int id = 0;
        int concepto = 0;
    };

    void fijaLocal(DocumentoRecibido& d, const char* campo, int valor);
    void aplicaAqui(RecepcionDocumentos& r, DocumentoRecibido& d);
    std::map<std::string, double> costosOrigen(const DocumentoRecibido& d);

    TorbSQL& m_;
    bool aplicadoLocal_ = false;
    bool aplicarAqui_ = false;
    bool aplicadoEntrante_ = false;
    int entradaLocal_ = 0, salidaLocal_ = 0;
    std::string metodoCosteo_;
};

}  // namespace vx
