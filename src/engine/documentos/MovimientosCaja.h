/*
 * Declares the sender description for cash-register movements and the family that receives them
 * through FamiliaSencilla. The family reports the MOVTOS_CAJAS table and key and two subtables,
 * CAJ and FDO, each given 0. It takes its amount from the master's IMPORTE.
 */
#pragma once
// Cash-register openings and closings (family 1020, MOVTOS_CAJAS),
// identified by their register and exact creation time, with their
// cashiers ("CAJ") and opening funds by payment form ("FDO").
#include <string>
#include <vector>

#include "engine/FamiliasServidas.h"
#include "engine/documentos/EnvioDocumentos.h"
#include "engine/documentos/FamiliaSencilla.h"

namespace vx {

class TorbSQL;

EnvioFamilia envioMovimientosCaja(TorbSQL& m);

class FamiliaMovimientosCaja final : public FamiliaSencilla {
public:
    explicit FamiliaMovimientosCaja(TorbSQL& m) : m_(m) {}

    int idTabla() const override { return kIdMovimientosCaja; }
    std::string tablaMaestra() const override { return "MOVTOS_CAJAS"; }
    std::string llaveMaestra() const override { return "MOVTO_CAJA_ID"; }
    const TextosFamilia& textos() const override;
    std::vector<SubTablaRecibida> subtablas() const override { return {{"CAJ", 0}, {"FDO", 0}}; }

    void identifica(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    bool elimina(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    void antesDelMaestro(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    // reemplaza has nothing to clear, because antesDelMaestro has already deleted the local copy
    // with its rows.
    bool reemplaza(RecepcionDocumentos&, DocumentoRecibido&) override { return true; }
    void guardaDetalle(RecepcionDocumentos& r, DocumentoRecibido& d) override;
    std::size_t partidas(RecepcionDocumentos& r) override;
    double importe(const DocumentoRecibido& d) override { return numeroCampo(d, "IMPORTE"); }

private:
    TorbSQL& m_;
};

}  // namespace vx
