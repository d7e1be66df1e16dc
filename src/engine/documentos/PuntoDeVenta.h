#pragma once
// Point-of-sale documents (family 1005, DOCTOS_PV): what they send with
// their detail, and how the receive skeleton rebuilds them: the old copy
// and what it produced in inventory and receivables removed, lines,
// taxes, payments, serial units, fiscal data and links stored, the ERP's
// apply procedures run, the links to receivables rebuilt.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/documentos/EnvioDocumentos.h"
#include "engine/documentos/FamiliaDocumentos.h"

namespace vx {

class TorbSQL;
class TablaMemoria;

// The company preferences the apply step passes to the ERP.
struct PreferenciasPV {
    std::string integIN = "N", integCC = "N", metodoCosteo = "P";
    int cteEventual = 0;
};

// A point-of-sale kind's display name; `idIN` its inventory concept code.
std::string nombrePV(const std::string& tipo, std::string& idIN);

// What EnviaPV sends (the optional tables only when this database has them).
EnvioFamilia envioPV(TorbSQL& m);

class FamiliaPV final : public FamiliaDocumentos {
public:
    explicit FamiliaPV(TorbSQL& m) : m_(m) {}

    int idTabla() const override { return 1005; }
    std::string tablaMaestra() const override { return "DOCTOS_PV"; }
    std::string llaveMaestra() const override { return "DOCTO_PV_ID"; }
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
    bool reemplazo(RecepcionDocumentos& r, DocumentoRecibido& d, bool completo);
    bool conTraspaso(int id);
    void recuerdaLigas(RecepcionDocumentos& r, int id);
    void quitaProducidos(RecepcionDocumentos& r, DocumentoRecibido& d);
    void topaCobro(RecepcionDocumentos& r, const DocumentoRecibido& d);
    void guardaTablas(RecepcionDocumentos& r, DocumentoRecibido& d);
    void ligasYAplicacion(RecepcionDocumentos& r, DocumentoRecibido& d);
    void pideLigadas(RecepcionDocumentos& r);
    static std::int64_t idRemotoLigado(TablaMemoria& ligas);
    void restauraLigas(RecepcionDocumentos& r, int id);
    void aplicaPV(RecepcionDocumentos& r, DocumentoRecibido& d);
    void ligaCxC(RecepcionDocumentos& r, DocumentoRecibido& d);
    bool noTienePartidas(int id);
    void guardaMotivos(RecepcionDocumentos& r, int id);

    TorbSQL& m_;
    PreferenciasPV pref_;
    bool conImpuestosDet_ = false, conMotivos_ = false;
};

}  // namespace vx
