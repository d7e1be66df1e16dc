#pragma once
// Mix-and-match offers (family 1026, OFERTAS_MM), identified by their name,
// with their lines ("DET": the articles, classifiers or classifier values
// an offer asks for or discounts).
#include <string>
#include <vector>

#include "engine/FamiliasServidas.h"
#include "engine/documentos/EnvioDocumentos.h"
#include "engine/documentos/FamiliaSencilla.h"

namespace vx {

class TorbSQL;

EnvioFamilia envioOfertas(TorbSQL& m);

class FamiliaOfertas final : public FamiliaSencilla {
public:
    explicit FamiliaOfertas(TorbSQL& m) : m_(m) {}

    int idTabla() const override { return kIdOfertas; }
    std::string tablaMaestra() const override { return "OFERTAS_MM"; }
    std::string llaveMaestra() const override { return "OFERTA_MM_ID"; }
    const TextosFamilia& textos() const override;
    std::vector<SubTablaRecibida> subtablas() const override { return {{"DET", 0}}; }

    void identifica(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    bool elimina(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    bool reemplaza(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    void guardaDetalle(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    double importe(const DocumentoRecibido&) override { return 0; }

private:
    TorbSQL& m_;
};

}  // namespace vx
