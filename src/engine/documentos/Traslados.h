#pragma once
// Transfer documents (family 1027, DOCTOS_TR): the electronic-invoice
// document that accompanies goods an inventory, point-of-sale or sales
// document moves, identified by its folio, with its lines ("DET") and its
// fiscal folio usages ("XML"). Its source document travels as the module's
// kind or concept and folio, and is found here by them.
#include <string>
#include <vector>

#include "engine/FamiliasServidas.h"
#include "engine/documentos/EnvioDocumentos.h"
#include "engine/documentos/FamiliaSencilla.h"

namespace vx {

class TorbSQL;

EnvioFamilia envioTraslados(TorbSQL& m);

// The pending changes of transfer documents: one selection per source
// module, above the branch's mark and up to the watermark (`condiciones`,
// lines on the queue alias xx), in mark order; `limite` > 0: at most that many.
std::string consultaTrasladosPendientes(const std::string& condiciones, int limite);

class FamiliaTraslados final : public FamiliaSencilla {
public:
    explicit FamiliaTraslados(TorbSQL& m) : m_(m) {}

    int idTabla() const override { return kIdTraslados; }
    std::string tablaMaestra() const override { return "DOCTOS_TR"; }
    std::string llaveMaestra() const override { return "DOCTO_TR_ID"; }
    const TextosFamilia& textos() const override;
    std::vector<SubTablaRecibida> subtablas() const override { return {{"DET", 0}, {"XML", 0}}; }

    void identifica(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    bool elimina(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    bool reemplaza(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    void guardaDetalle(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    double importe(const DocumentoRecibido&) override { return 0; }

private:
    TorbSQL& m_;
};

}  // namespace vx
