#pragma once
// Inventory documents (family 1012, DOCTOS_IN): what they send with their
// detail, and how the receive skeleton rebuilds them: the old copy removed
// (a physical count's adjustment detached from its count first), lines,
// sub-movements, serial units, customs entries and purchase costs stored,
// the lines moved to this branch's warehouse unless warehouses are kept,
// the apply step run on its own thread, and the links to the count and to
// the document of another module that produced it restored.
#include <string>
#include <vector>

#include "engine/documentos/AplicacionEnHilo.h"
#include "engine/documentos/EnvioDocumentos.h"
#include "engine/documentos/FamiliaDocumentos.h"

namespace vx {

class TorbSQL;

// The wait schedule of an inventory apply step (documents and the
// adjustments of a count).
extern const EsperaAplicacion kEsperaInventarios;

// What EnviaIN sends (the purchase costs only when this database has them).
EnvioFamilia envioIN(TorbSQL& m);

class FamiliaIN final : public FamiliaDocumentos {
public:
    explicit FamiliaIN(TorbSQL& m) : m_(m) {}

    int idTabla() const override { return 1012; }
    std::string tablaMaestra() const override { return "DOCTOS_IN"; }
    std::string llaveMaestra() const override { return "DOCTO_IN_ID"; }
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
    double importe(const DocumentoRecibido& d) override;

private:
    // The count an adjustment document belongs to, detached while the
    // document is replaced.
    struct TomaLigada {
        int id = 0;
        bool salida = false;
    };
    // The document of another module that produced this one.
    struct Origen {
        std::string modulo, tipoLiga;
        int id = 0;
    };

    bool quita(RecepcionDocumentos& r, DocumentoRecibido& d);
    void desligaToma(RecepcionDocumentos& r, int id);
    void recuerdaOrigen(RecepcionDocumentos& r, int id);
    void ajustaAlmacenes(RecepcionDocumentos& r);
    void guardaTablas(RecepcionDocumentos& r);
    void guardaPedimentos(RecepcionDocumentos& r);
    void aplicaIN(RecepcionDocumentos& r, DocumentoRecibido& d);
    void restauraLigas(RecepcionDocumentos& r, DocumentoRecibido& d);
    void buscaOrigen(RecepcionDocumentos& r, DocumentoRecibido& d);
    void cancelaPartidas(RecepcionDocumentos& r, int id);
    std::string naturaleza(const DocumentoRecibido& d) const;

    TorbSQL& m_;
    std::string anterior_;    // change kind + name of the previous row
    std::string idInterno_;   // the concept's internal code of the current document
    std::string naturaleza_;  // NATURALEZA_CONCEPTO of the incoming document
    double importe_ = 0;      // its lines' total cost
    bool aplicadoEntrante_ = false;
    bool conUltCost_ = false, conSucursal_ = false;
    TomaLigada toma_;
    Origen origen_;
};

}  // namespace vx
